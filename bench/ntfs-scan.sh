#!/usr/bin/env bash
# The deleted-file walk of an NTFS image in MFT records per second, beside The Sleuth Kit's
# `fls -r -d` (deleted entries, recursively) on the same image.
#   bench/ntfs-scan.sh [FILES]
# The image (FILES small files, 220000 by default, half of them deleted, so the MFT holds more than
# 200,000 records) is made once in build/bench by mkntfs and an ntfs-3g mount (needs root and FUSE).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${DRAVOLIN_BUILD_ROOT:-$root/build}/bench"
files="${1:-220000}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAVOLIN_SANITIZE=OFF >/dev/null
cmake --build "$build" --target NTFSScanBench >/dev/null
image="$build/ntfs-scan-$files.img"
if [ ! -f "$image.ok" ]; then
  rm -f "$image"
  truncate -s 2G "$image"
  mkntfs -F -Q -L Bench "$image" >/dev/null 2>&1
  mnt=$(mktemp -d)
  ntfs-3g -o big_writes "$image" "$mnt"
  python3 - "$mnt" "$files" <<'PY'
import os, sys
mnt, n = sys.argv[1], int(sys.argv[2])
for i in range(n):
    d = f"{mnt}/d{i // 1000:03d}"
    if i % 1000 == 0:
        os.mkdir(d)
    with open(f"{d}/f{i:06d}.txt", "wb") as f:
        f.write(b"x" * (100 + i % 3000))
for i in range(0, n, 2):
    os.remove(f"{mnt}/d{i // 1000:03d}/f{i:06d}.txt")
PY
  umount "$mnt"
  rmdir "$mnt"
  touch "$image.ok"
fi
cat "$image" >/dev/null # both read from the page cache
"$build/bench/NTFSScanBench" "$image"
start=$(date +%s%N)
count=$(fls -r -d "$image" | wc -l)
end=$(date +%s%N)
python3 -c 'import sys; n, ns = int(sys.argv[1]), int(sys.argv[2]); print("fls -r -d: %d deleted entries, %.3f s" % (n, ns / 1e9))' \
  "$count" $((end - start))
