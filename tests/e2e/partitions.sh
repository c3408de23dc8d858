#!/usr/bin/env bash
# The lost-partition search through scripts/scanimage: on each whole-disk image, every partition the
# layout marks lost is found by the search it names (quick or deep), with its first sector, its
# kind and its label (FAT labels compared without their padding).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
checked=0
for name in lost-logical.img lost-primary.img lost-mbr-zeroed.img lost-gpt.img; do
  disk=$(fixture_or_skip "$name")
  [ -f "$disk.layout" ] || fail "$name has no layout"
  for search in quick deep; do
    found=$("$scanimage" partitions --$search "$disk" | awk -F'\t' '!/^#/ { sub(/ +$/, "", $6); print $1 "\t" $5 "\t" $6 }')
    # Whole lines: an empty label leaves two tabs side by side, which read would merge.
    while IFS= read -r want; do
      grep -qxF "$want" <<<"$found" ||
        fail "$name: the $search search missed the partition '$want'; it found: $found"
      checked=$((checked + 1))
    done < <(awk -F'\t' -v s="$search" '!/^#/ && $5 == s { print $1 "\t" $3 "\t" $4 }' "$disk.layout")
  done
done
[ "$checked" -gt 0 ] || fail "no layout marks a lost partition"
echo "partitions: $checked lost partitions found by their searches"
