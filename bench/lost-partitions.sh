#!/usr/bin/env bash
# The deep lost-partition search on a 2 GiB whole-disk image, in seconds and MB/s, beside TestDisk's
# search on the same image:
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
rate() { python3 -c 'import sys; b, ns = int(sys.argv[1]), int(sys.argv[2]); print("%s: %.3f s, %.0f MB/s of disk searched" % (sys.argv[3], ns / 1e9, b / 1e6 / (ns / 1e9)))' "$bytes" "$1" "$2"; }
start=$(date +%s%N)
found=$("$build/tools/scanimage/scanimage" partitions --deep "$image" | grep -vc '^#')
end=$(date +%s%N)
rate $((end - start)) "dravolin deep search ($found partitions)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
start=$(date +%s%N)
(cd "$work" && testdisk /log /cmd "$image" partition_i386,analyze,search >/dev/null 2>&1) || true
end=$(date +%s%N)
rate $((end - start)) "testdisk analyze,search"
