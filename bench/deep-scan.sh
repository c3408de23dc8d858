#!/usr/bin/env bash
# Deep-scan throughput over a 1 GiB image of real files, beside `cat IMAGE > /dev/null` and PhotoRec,
# with the number of files each carved byte-exact, and the peak memory of both on that image and
# on a dense one (a small file every 2 KiB), where the hits are many. Prints figures; not run in CI.
#   bench/deep-scan.sh [SIZE_MIB]
# The images are made once in build/bench from the sample files of tests/fixtures/make-carve (each
# written by its real tool), repeated at sector boundaries with random bytes between them, so they
# are not sparse and every byte is real data. Both carvers then read them from the page cache after
# a warming read; with COLD=1 (root) the cache is dropped before each, to measure the disk instead.
# RUNS (3) sets how often the normal image is carved (the best time counts). The last line holds
# every figure as key=value pairs for scripts.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${DRAVOLIN_BUILD_ROOT:-$root/build}/bench"
size="${1:-1024}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAVOLIN_SANITIZE=OFF >/dev/null
# The driver builds the plug-in libraries it loads from build/bench/type.
cmake --build "$build" --target scanimage >/dev/null
bash "$root/tests/fixtures/make-carve" "$build/fixtures" >/dev/null
scanimage="$build/tools/scanimage/scanimage"

# make_image IMAGE BYTES MODE: MODE normal places every sample of 512 bytes or more with random
# gaps; dense places the samples of 512 bytes to 1984 bytes (the scan's least size to what leaves a
# gap) one every 2 KiB.
make_image() {
  local image="$1" total="$2" mode="$3"
  [ -f "$image.ok" ] && [ "$(stat -c %s "$image")" -eq "$total" ] && return 0
  python3 - "$build/fixtures" "$image" "$image.placed" "$total" "$mode" <<'PY'
import hashlib, os, random, sys
folder, image, placed, total, mode = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
samples = []
for line in open(os.path.join(folder, "carve.img.manifest")):
    f = line.rstrip("\n").split("\t")
    size = int(f[1])
    if (mode == "normal" and size >= 512) or (mode == "dense" and 512 <= size <= 1984):
        samples.append(open(os.path.join(folder, "carve", f[0]), "rb").read())
rng = random.Random(1)
pos, count = 0, 0
with open(image + ".part", "wb") as out, open(placed, "w") as log:
    while True:
        s = samples[count % len(samples)]
        if mode == "dense":
            at = (pos + 2047) // 2048 * 2048
            gap = 0
        else:
            at = (pos + 511) // 512 * 512
            gap = rng.randrange(1, 8 * 512)
        if at + len(s) + gap > total:
            break
        out.write(os.urandom(at - pos))
        out.write(s)
        out.write(os.urandom(gap))
        log.write("%d\t%s\n" % (at, hashlib.sha256(s).hexdigest()))
        pos = at + len(s) + gap
        count += 1
    out.write(os.urandom(total - pos))
os.replace(image + ".part", image)
PY
  touch "$image.ok"
}
image="$build/deep-scan-${size}M.img"
dense="$build/deep-scan-dense-${size}M.img"
make_image "$image" $((size * 1048576)) normal
make_image "$dense" $((size * 1048576)) dense
placed_count=$(wc -l <"$image.placed")
dense_count=$(wc -l <"$dense.placed")
bytes=$(stat -c %s "$image")
# Every timed run starts with the written files of the run before on disk, so no run pays for
# another's write-back; with COLD=1 the cache is dropped as well.
cold() { sync; [ "${COLD:-0}" = 1 ] && echo 3 >/proc/sys/vm/drop_caches; true; }
now() { date +%s%N; }
mbs() { python3 -c 'import sys; print("%.0f" % (int(sys.argv[1]) / 1e6 / (int(sys.argv[2]) / 1e9)))' "$1" "$2"; }
# Files among a folder's whose bytes equal a placed file, each placed file counted at most as often as it was placed.
exact() {
  python3 - "$1" "$2" <<'PY'
import collections, hashlib, os, sys
want = collections.Counter(l.split("\t")[1].strip() for l in open(sys.argv[1]))
got = collections.Counter()
for d, _, files in os.walk(sys.argv[2]):
    for f in files:
        h = hashlib.sha256(open(os.path.join(d, f), "rb").read()).hexdigest()
        if h in want:
            got[h] += 1
print(sum(min(n, want[h]) for h, n in got.items()))
PY
}
peak="$build/deep-scan.peak"
# run_dravolin IMAGE OUT [RUNS]: carves into OUT, RUNS times (1 by default); sets ns (the best wall
# time) and kib (the largest peak resident memory).
run_dravolin() {
  local t0 run best=0 most=0
  for run in $(seq "${3:-1}"); do
    rm -rf "$2"; mkdir -p "$2"
    cold; t0=$(now)
    /usr/bin/time -f %M -o "$peak" "$scanimage" recover --mode 6 "$1" "$2" >"$build/deep-scan.log"
    ns=$(($(now) - t0)); kib=$(tail -1 "$peak")
    { [ "$best" -eq 0 ] || [ "$ns" -lt "$best" ]; } && best=$ns
    [ "$kib" -gt "$most" ] && most=$kib
  done
  ns=$best kib=$most
}
# run_photorec IMAGE OUT: the same for PhotoRec, every format, paranoid.
run_photorec() {
  rm -rf "$2"; mkdir -p "$2"
  cold; local t0; t0=$(now)
  (cd "$build" && /usr/bin/time -f %M -o "$peak" photorec /log /d "$2/recup_dir" /cmd "$1" \
    partition_none,options,paranoid,fileopt,everything,enable,search >/dev/null 2>&1) || true
  ns=$(($(now) - t0)); kib=$(tail -1 "$peak")
}

echo "image: $bytes bytes, $placed_count real files placed; dense image: $dense_count small files, one every 2 KiB"
[ "${COLD:-0}" = 1 ] || cat "$image" "$dense" >/dev/null
cold; t0=$(now); cat "$image" >/dev/null; t1=$(now)
echo "cat:       $(mbs "$bytes" $((t1 - t0))) MB/s"

run_dravolin "$image" "$build/deep-scan-out" "${RUNS:-3}"
d_mbs=$(mbs "$bytes" "$ns"); d_s=$ns; d_kib=$kib; d_exact=$(exact "$image.placed" "$build/deep-scan-out")
echo "dravolin:  $d_mbs MB/s, $(tail -1 "$build/deep-scan.log"), exact $d_exact of $placed_count, peak $d_kib KiB"
run_dravolin "$dense" "$build/deep-scan-dense-out"
dd_kib=$kib; dd_exact=$(exact "$dense.placed" "$build/deep-scan-dense-out")
echo "dravolin dense: $(mbs "$bytes" "$ns") MB/s, $(tail -1 "$build/deep-scan.log"), exact $dd_exact of $dense_count, peak $dd_kib KiB"
rm -rf "$build/deep-scan-dense-out"

p_mbs=0 p_exact=0 p_kib=0 pd_kib=0 pd_exact=0
if command -v photorec >/dev/null 2>&1; then
  run_photorec "$image" "$build/photorec-out"
  p_mbs=$(mbs "$bytes" "$ns"); p_s=$ns; p_kib=$kib; p_exact=$(exact "$image.placed" "$build/photorec-out")
  echo "photorec:  $p_mbs MB/s, $(find "$build/photorec-out" -type f | wc -l) files, exact $p_exact of $placed_count, peak $p_kib KiB"
  run_photorec "$dense" "$build/photorec-dense-out"
  pd_kib=$kib; pd_exact=$(exact "$dense.placed" "$build/photorec-dense-out")
  echo "photorec dense: $(mbs "$bytes" "$ns") MB/s, exact $pd_exact of $dense_count, peak $pd_kib KiB"
  rm -rf "$build/photorec-dense-out"
else
  echo "photorec:  not installed (testdisk package)"
fi
python3 - <<PY
d_s, p_s = $d_s, ${p_s:-0}
print("deep-scan: mbs=%s photorec_mbs=%s ratio=%.2f exact=%s/%s photorec_exact=%s/%s peak_kib=%s dense_peak_kib=%s "
      "dense_over_normal=%.2f dense_exact=%s/%s photorec_peak_kib=%s photorec_dense_peak_kib=%s photorec_dense_exact=%s/%s"
      % ($d_mbs, $p_mbs, (p_s / d_s) if p_s else 0, $d_exact, $placed_count, $p_exact, $placed_count, $d_kib, $dd_kib,
         $dd_kib / $d_kib, $dd_exact, $dense_count, $p_kib, $pd_kib, $pd_exact, $dense_count))
PY
