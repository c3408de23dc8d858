#!/usr/bin/env bash
# The deleted-file walk of an NTFS image in MFT records per second, beside ntfsundelete's scan
# (`ntfsundelete -s`) and The Sleuth Kit's `fls -r -d` (deleted entries, recursively) on the same
# warmed image. The walk and ntfsundelete run in turns, RUNS times each (5 by default), and the
# best of each counts; the two lists of deleted files must name the same records. The peak memory of
# each (the largest of its runs, in KiB) is printed beside; ours holds the found list itself.
#   bench/ntfs-scan.sh [FILES]
# The last line holds the figures as key=value pairs for scripts.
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
cat "$image" >/dev/null # every reader reads from the page cache
runs="${RUNS:-5}"
now() { date +%s%N; }
ours=0 theirs=0 ours_kib=0 theirs_kib=0
peak="$build/ntfs-scan.peak"
for _ in $(seq "$runs"); do
  t0=$(now); /usr/bin/time -f %M -o "$peak" "$build/bench/NTFSScanBench" "$image" "$build/ntfs-scan.found" >"$build/ntfs-scan.out"; t1=$(now)
  kib=$(tail -1 "$peak"); [ "$kib" -gt "$ours_kib" ] && ours_kib=$kib
  t2=$(now); /usr/bin/time -f %M -o "$peak" ntfsundelete -s "$image" >"$build/ntfs-scan.undelete"; t3=$(now)
  kib=$(tail -1 "$peak"); [ "$kib" -gt "$theirs_kib" ] && theirs_kib=$kib
  [ "$ours" -eq 0 ] || [ $((t1 - t0)) -lt "$ours" ] && ours=$((t1 - t0))
  [ "$theirs" -eq 0 ] || [ $((t3 - t2)) -lt "$theirs" ] && theirs=$((t3 - t2))
done
cat "$build/ntfs-scan.out"
start=$(now)
fls_count=$(fls -r -d "$image" | wc -l)
fls_ns=$(($(now) - start))
python3 - "$build/ntfs-scan.out" "$build/ntfs-scan.found" "$build/ntfs-scan.undelete" "$ours" "$theirs" "$fls_count" "$fls_ns" \
  "$ours_kib" "$theirs_kib" <<'PY'
import re, sys
out, found, undelete, ours, theirs, fls_count, fls_ns, ours_kib, theirs_kib = sys.argv[1:]
ours, theirs, fls_ns = int(ours), int(theirs), int(fls_ns)
records = int(re.search(r"(\d+) records", open(out).read()).group(1))
mine = {tuple(l.rstrip("\n").split("\t", 1)) for l in open(found) if l.strip()}
# ntfsundelete: "INODE FLAGS PERCENT DATE TIME SIZE NAME"; records without a name show "<none>".
peer = set()
for l in open(undelete):
    f = l.split(None, 6)
    if len(f) == 7 and f[0].isdigit() and f[6].strip() != "<none>":
        peer.add((f[0], f[6].rstrip("\n")))
same = mine == peer
print("dravolin:     %d records in %.3f s, %.0f records/s, %d deleted files, peak %s KiB" % (records, ours / 1e9, records / (ours / 1e9), len(mine), ours_kib))
print("ntfsundelete: %d records in %.3f s, %.0f records/s, %d named deleted files, peak %s KiB" % (records, theirs / 1e9, records / (theirs / 1e9), len(peer), theirs_kib))
print("fls -r -d:    %d deleted entries, %.3f s" % (int(fls_count), fls_ns / 1e9))
if not same:
    print("lists differ: %d only in dravolin's, %d only in ntfsundelete's" % (len(mine - peer), len(peer - mine)))
print("ntfs-scan: records=%d dravolin_rps=%.0f ntfsundelete_rps=%.0f ratio=%.2f same_files=%s fls_s=%.3f"
      " dravolin_peak_kib=%s ntfsundelete_peak_kib=%s"
      % (records, records / (ours / 1e9), records / (theirs / 1e9), theirs / ours, "yes" if same else "no", fls_ns / 1e9,
         ours_kib, theirs_kib))
PY
