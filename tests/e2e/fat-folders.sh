#!/usr/bin/env bash
# FAT folders of several clusters through scripts/scanimage: every file of a deleted folder (modes 1
# and 3) and of an old folder of a quick-formatted volume (mode 2) is listed with its long name, in
# its folder, nothing else is listed, and each is recovered byte-exact.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
checked=0

check() { # image, mode
  local name="$1" mode="$2" image out want got path size sum state rest file rel
  image=$(fixture_or_skip "$name")
  out="$work/$name-$mode"
  "$scanimage" list --mode "$mode" "$image" >"$work/list" || fail "$name: list --mode $mode failed"
  "$scanimage" recover --mode "$mode" "$image" "$out" --keep-paths >"$work/recover" 2>&1 ||
    fail "$name: recover --mode $mode failed: $(tail -3 "$work/recover")"
  # Mode 2 lists the old live files; modes 1 and 3 the deleted ones.
  [ "$mode" = 2 ] && want=kept || want=deleted
  local expected; expected=$(awk -F'\t' -v s="$want" '$4 == s' "$image.manifest" | wc -l)
  got=$(tail -1 "$work/list")
  [ "$got" = "found $expected" ] || fail "$name mode $mode: $got, the manifest holds $expected such files"
  grep -qx "recovered $expected of $expected" "$work/recover" || fail "$name mode $mode: $(tail -1 "$work/recover")"
  while IFS=$'\t' read -r path size sum state rest; do
    [ "$state" = "$want" ] || continue
    if [ "$mode" = 2 ]; then
      # The old top folder is "LostDirN"; the folders below it keep their names.
      rel="${path#*/}"
      file=$(find "$out" -type f -path "*/LostDir*/$rel" | head -2)
      [ "$(wc -l <<<"$file")" = 1 ] && [ -n "$file" ] || fail "$name mode 2: '$rel' is not recovered once: $file"
    else
      file="$out/$path"
      [ -f "$file" ] || fail "$name mode $mode: '$path' is not recovered in its folder"
    fi
    [ "$(stat -c %s "$file")" = "$size" ] && [ "$(sha256sum "$file" | cut -d' ' -f1)" = "$sum" ] ||
      fail "$name mode $mode: '$path' is not byte-exact"
    checked=$((checked + 1))
  done <"$image.manifest"
}

for image in fatdirs32.img fatdirs16.img; do
  check "$image" 1
  check "$image" 3
done
check fatdirs32-formatted.img 2
check fatdirs16-formatted.img 2
echo "fat folders: $checked files of folders of several clusters found and recovered byte-exact"
