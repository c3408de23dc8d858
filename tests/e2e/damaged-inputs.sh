#!/usr/bin/env bash
# Damaged inputs, each made here from a fresh file system by the real tools and then patched: one
# absurd size never costs the other files their recovery, and a save that is killed half way never
# costs the earlier result. The driver runs under the sanitizers of the native build.
#   ntfs_size_2e62      48 deleted files, one $DATA real size 2^62: 47 recovered beside it
#   exfat_length_2e63   deleted files, one DataLength 2^63: all others recovered
#   fat32_size_4g       deleted files, one size 0xFFFFFFFF on a 32 MiB volume: all others recovered
#   killed_save         a save over an earlier result killed at its first write: the earlier one stays
set -euo pipefail
source "$(dirname "$0")/lib.sh"
for tool in mkntfs ntfs-3g mkfs.exfat mkfs.fat mcopy python3; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing (scripts/setup)" >&2; exit 77; }
done
[ "$(id -u)" -eq 0 ] && [ -e /dev/fuse ] || { echo "skipped: mounting needs root and /dev/fuse" >&2; exit 77; }
patch="$(dirname "$0")/patch-size.py"
work=$(mktemp -d)
mounted=""
cleanup() { [ -z "$mounted" ] || umount "$mounted" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

files() { # FOLDER COUNT: COUNT small files f01.bin ... of distinct bytes
  mkdir -p "$1"
  local i
  for i in $(seq -w 1 "$2"); do head -c $((3000 + 10#$i * 700)) /dev/urandom >"$1/f$i.bin"; done
}

mount_image() { # IMAGE KIND: mounts into $work/mnt
  mkdir -p "$work/mnt"
  if [ "$2" = ntfs ]; then ntfs-3g "$1" "$work/mnt"; else mount -t exfat-fuse -o loop "$1" "$work/mnt"; fi
  mounted="$work/mnt"
}

unmount_image() { sync; umount "$work/mnt"; mounted=""; }

# recover_expect NAME IMAGE EXPECTED_COUNT TOTAL VICTIM: the run recovers EXPECTED of TOTAL, exits 0,
# lists the victim with a size no larger than the image and says it is not complete.
recover_expect() {
  local name="$1" image="$2" want="$3" total="$4" victim="$5" rc=0
  "$scanimage" list --mode 1 "$image" >"$work/$name.list" 2>"$work/$name.list.err" ||
    fail "$name: the listing failed: $(cat "$work/$name.list.err")"
  local size
  size=$(awk -F'\t' -v v="$victim" 'substr($1, length($1) - length(v)) == "\\" v {print $2}' "$work/$name.list")
  [ -n "$size" ] || fail "$name: $victim is not listed: $(cat "$work/$name.list")"
  [ "$size" -le "$(stat -c %s "$image")" ] || fail "$name: $victim is listed with $size bytes"
  "$scanimage" recover --mode 1 "$image" "$work/$name.out" >"$work/$name.rec" 2>"$work/$name.err" || rc=$?
  [ "$rc" -eq 0 ] || fail "$name: exit $rc: $(cat "$work/$name.err")"
  grep -qx "recovered $want of $total" "$work/$name.rec" ||
    fail "$name: $(cat "$work/$name.rec") $(cat "$work/$name.err")"
  grep -q "written as far as the disk holds it.*$victim" "$work/$name.err" ||
    fail "$name: the damaged file is not said to be incomplete: $(cat "$work/$name.err")"
  ! grep -q DiskNoSpace "$work/$name.err" || fail "$name: DiskNoSpace"
  echo "$name: recovered $want of $total, $victim listed with $size bytes"
}

# ntfs_size_2e62
files "$work/src" 48
truncate -s 64M "$work/ntfs.img"
mkntfs -F -Q -c 4096 "$work/ntfs.img" >/dev/null 2>&1
mount_image "$work/ntfs.img" ntfs
cp "$work"/src/*.bin "$work/mnt/"
sync
rm "$work"/mnt/*.bin
unmount_image
python3 "$patch" ntfs "$work/ntfs.img" f17.bin 0x4000000000000000 || fail "ntfs_size_2e62: nothing patched"
recover_expect ntfs_size_2e62 "$work/ntfs.img" 47 48 f17.bin

# exfat_length_2e63
truncate -s 32M "$work/exfat.img"
mkfs.exfat "$work/exfat.img" >/dev/null
mount_image "$work/exfat.img" exfat
cp "$work"/src/f0[1-8].bin "$work/mnt/"
sync
rm "$work"/mnt/*.bin
unmount_image
python3 "$patch" exfat "$work/exfat.img" f05.bin 0x8000000000000000 || fail "exfat_length_2e63: nothing patched"
recover_expect exfat_length_2e63 "$work/exfat.img" 7 8 f05.bin

# fat32_size_4g
export MTOOLS_SKIP_CHECK=1
truncate -s 40M "$work/fat32.img"
mkfs.fat -F 32 "$work/fat32.img" >/dev/null
mcopy -i "$work/fat32.img" "$work"/src/f0[1-8].bin ::/
mdel -i "$work/fat32.img" '::/f0*.bin'
python3 "$patch" fat "$work/fat32.img" "F03     BIN" 0xFFFFFFFF || fail "fat32_size_4g: nothing patched"
recover_expect fat32_size_4g "$work/fat32.img" 7 8 _03.bin # the first letter of a deleted 8.3 name is gone

# killed_save: the earlier result, then a save that the file-size limit kills at its first write
# (SIGXFSZ left to its default); the name chosen still holds the earlier result, which loads.
driver="${DRAVOLIN_NATIVE_BUILD:-$DRAVOLIN_SOURCE/build/native}/tools/scanimage/scanimage"
"$scanimage" save --mode 1 "$work/ntfs.img" "$work/scan.srf" >/dev/null || fail "killed_save: the first save failed"
cp "$work/scan.srf" "$work/earlier.srf"
rc=0
# The limit holds for the driver alone, so its output goes through a pipe.
bash -c 'set -o pipefail; { ulimit -f 0; exec "$@"; } 2>&1 | cat' _ "$driver" save --mode 1 "$work/ntfs.img" \
  "$work/scan.srf" >"$work/killed.out" 2>"$work/killed.err" || rc=$?
[ "$rc" -ne 0 ] || fail "killed_save: the save was not killed"
cmp -s "$work/scan.srf" "$work/earlier.srf" || fail "killed_save: the earlier result was changed (exit $rc)"
"$scanimage" load "$work/scan.srf" "$work/ntfs.img" >"$work/load.txt" || fail "killed_save: the earlier result does not load"
grep -qx "found 48" "$work/load.txt" || fail "killed_save: $(tail -1 "$work/load.txt")"
echo "killed_save: killed with exit $rc, the earlier result intact and loading"
