#!/usr/bin/env bash
# Sequential throughput of the window reader beside `cat IMAGE > /dev/null` on the same file, in MB/s.
#   bench/window-reader.sh [SIZE_MIB] [WINDOW_BYTES]
# The image (default 1024 MiB) is made once in build/bench from real random bytes: a sparse file
# would read from holes and tell nothing. Both readers then read it from the page cache after a
# warming read; with COLD=1 (root) the cache is dropped before each, to measure the disk instead.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${DRAVOLIN_BUILD_ROOT:-$root/build}/bench"
size="${1:-1024}"
window="${2:-0}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAVOLIN_SANITIZE=OFF >/dev/null
cmake --build "$build" --target WindowReaderBench >/dev/null
image="$build/window-reader-${size}M.img"
if [ ! -f "$image" ] || [ "$(stat -c %s "$image")" -ne $((size * 1048576)) ]; then
  head -c $((size * 1048576)) /dev/urandom >"$image.part" && mv "$image.part" "$image"
fi
cold() { [ "${COLD:-0}" = 1 ] && sync && echo 3 >/proc/sys/vm/drop_caches; true; }
[ "${COLD:-0}" = 1 ] || cat "$image" >/dev/null
cold
start=$(date +%s%N)
cat "$image" >/dev/null
end=$(date +%s%N)
python3 -c 'import sys; b, ns = int(sys.argv[1]), int(sys.argv[2]); print("cat: %.0f MB/s (%d bytes, %.3f s)" % (b / 1e6 / (ns / 1e9), b, ns / 1e9))' \
  "$(stat -c %s "$image")" $((end - start))
cold
"$build/bench/WindowReaderBench" "$image" "$window"
