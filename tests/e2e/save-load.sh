#!/usr/bin/env bash
# A scan saved to a scan-result file and loaded again over the same image lists exactly what the
# scan listed, line for line; loading it over another image is refused.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
image=$(fixture_or_skip ntfs.img)
other=$(fixture_or_skip ntfs-c1k.img)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$scanimage" list --mode 1 "$image" >"$work/scan.txt"
[ "$(tail -1 "$work/scan.txt")" != "found 0" ] || fail "the scan of $image found nothing"
"$scanimage" save --mode 1 "$image" "$work/scan.srf" >"$work/save.txt"
[ -s "$work/scan.srf" ] || fail "no file was saved"
"$scanimage" load "$work/scan.srf" "$image" >"$work/load.txt"
diff -u "$work/scan.txt" "$work/load.txt" || fail "the loaded list differs from the scan's"

if "$scanimage" load "$work/scan.srf" "$other" >"$work/wrong.txt" 2>"$work/wrong.err"; then
  fail "a file loaded over another disk"
fi
grep -q "WrongDisk" "$work/wrong.err" || fail "the load over another disk said: $(cat "$work/wrong.err")"
echo "save then load: $(tail -1 "$work/load.txt"), identical"
