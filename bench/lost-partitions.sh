#!/usr/bin/env bash
# The deep lost-partition search on a 2 GiB whole-disk image, in seconds and MB/s, beside TestDisk's
# search on the same image, in paired runs (RUNS, 5, each; alternating which goes first; warm cache),
# wall and CPU time, with the machine's load before and after:
#   bench/lost-partitions.sh [SIZE_MIB]
# The image is the fixture lost-mbr-zeroed.img (sector 0 zeroed, six file systems behind it) grown
# to SIZE_MIB (default 2048) with random bytes after its partitions, made once in build/bench.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${DRAVOLIN_BUILD_ROOT:-$root/build}/bench"
size="${1:-2048}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAVOLIN_SANITIZE=OFF >/dev/null
cmake --build "$build" --target scanimage >/dev/null
image="$build/lost-partitions-${size}M.img"
if [ ! -f "$image.ok" ]; then
  bash "$root/tests/fixtures/make-lost" "$build/fixtures" >/dev/null 2>&1
  cp "$build/fixtures/lost-mbr-zeroed.img" "$image"
  used=$(stat -c %s "$image")
  head -c $((size * 1048576 - used)) /dev/urandom >>"$image"
  touch "$image.ok"
fi
bytes=$(stat -c %s "$image")
cat "$image" >/dev/null
runs="${RUNS:-5}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# timed KIND COMMAND...: appends "KIND wall_s cpu_s" (cpu: user + system).
timed() {
  local kind="$1"
  shift
  local t0 t1
  t0=$(date +%s%N)
  /usr/bin/time -f "%U %S" -o "$work/time.one" "$@" >"$work/$kind.out" 2>/dev/null || true
  t1=$(date +%s%N)
  read -r user sys <"$work/time.one"
  python3 -c 'import sys; print(sys.argv[1], (int(sys.argv[3]) - int(sys.argv[2])) / 1e9, float(sys.argv[4]) + float(sys.argv[5]))' \
    "$kind" "$t0" "$t1" "$user" "$sys" >>"$work/times"
}
echo "load before: $(uptime)"
# Paired runs, alternating which goes first; the medians are compared.
for run in $(seq "$runs"); do
  if [ $((run % 2)) = 1 ]; then
    timed dravolin "$build/tools/scanimage/scanimage" partitions --deep "$image"
    (cd "$work" && timed testdisk testdisk /log /cmd "$image" partition_i386,analyze,search)
  else
    (cd "$work" && timed testdisk testdisk /log /cmd "$image" partition_i386,analyze,search)
    timed dravolin "$build/tools/scanimage/scanimage" partitions --deep "$image"
  fi
done
echo "load after:  $(uptime)"
found=$(grep -vc '^#' "$work/dravolin.out" || true)
python3 - "$work/times" "$bytes" "$found" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    kind, wall, cpu = line.split()
    rows.setdefault(kind, []).append((float(wall), float(cpu)))
b, found = int(sys.argv[2]), sys.argv[3]
med = lambda k, i: statistics.median(r[i] for r in rows[k])
dw, dc, tw, tc = med("dravolin", 0), med("dravolin", 1), med("testdisk", 0), med("testdisk", 1)
print("dravolin deep search (%s partitions): %.3f s wall, %.3f s cpu, %.0f MB/s of disk searched" % (found, dw, dc, b / 1e6 / dw))
print("testdisk analyze,search:            %.3f s wall, %.3f s cpu, %.0f MB/s of disk searched" % (tw, tc, b / 1e6 / tw))
print("ratio %.2fx wall, %.2fx cpu" % (tw / dw, tc / dc if dc else 0))
print("lost-partitions: found=%s ratio=%.2f cpu_ratio=%.2f dravolin_s=%.4f testdisk_s=%.4f" % (found, tw / dw, tc / dc if dc else 0, dw, tw))
PY
