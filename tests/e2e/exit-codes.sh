#!/usr/bin/env bash
# The drivers report failure with a non-zero exit and the reason: a destination that takes no
# file, a volume whose boot sector the scan refuses, an empty image for the deep scan, an image
# far shorter than the volume its boot sector describes, a format list or a step the deep scan
# does not have.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
image=$(fixture_or_skip fat32.img)
ntfs=$(fixture_or_skip ntfs.img)
fat16=$(fixture_or_skip fat16.img)
exfat=$(fixture_or_skip exfat.img)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

expect_failure() { # NAME PATTERN COMMAND...: the command fails and says PATTERN on stderr
  local name="$1" pattern="$2"; shift 2
  local rc=0
  "$@" >"$work/$name.out" 2>"$work/$name.err" || rc=$?
  [ "$rc" -ne 0 ] || fail "$name: exited 0: $(tail -1 "$work/$name.out")"
  grep -q "$pattern" "$work/$name.err" || fail "$name: exit $rc without the reason: $(cat "$work/$name.err")"
}

"$scanimage" recover --mode 1 "$image" "$work/fine" >"$work/fine.out" 2>&1 ||
  fail "a recovery into a writable folder failed: $(tail -3 "$work/fine.out")"

# Every write past 0 bytes fails, as on a full or read-only destination (root writes where the
# permissions say no, so a file-size limit stands in for them); the signal is ignored so the write fails.
# The limit holds for the driver alone: not for the build step of scripts/scanimage, nor for the
# files its output goes to, so that output goes through a pipe.
driver="${DRAVOLIN_NATIVE_BUILD:-$DRAVOLIN_SOURCE/build/native}/tools/scanimage/scanimage"
mkdir "$work/full"
expect_failure full "could not be written" bash -c 'set -o pipefail; trap "" XFSZ; { ulimit -f 0; exec "$@"; } 2>&1 | cat >&2' _ \
  "$driver" recover --mode 1 "$image" "$work/full"
grep -q "^recovered 0 of " "$work/full.err" || fail "full: no count: $(cat "$work/full.err")"

# An NTFS boot sector whose MFT is gone: the scan refuses the volume.
head -c 512 "$ntfs" >"$work/refused.img"
truncate -s "$(stat -c %s "$ntfs")" "$work/refused.img"
expect_failure refused "refused" "$scanimage" list --mode 1 "$work/refused.img"
expect_failure refused-recover "refused" "$scanimage" recover --mode 1 "$work/refused.img" "$work/r"

: >"$work/empty.img"
expect_failure empty "is empty" "$scanimage" list --mode 6 "$work/empty.img"
# The first 4,096 bytes of a volume: what lies within them is listed (here nothing), and the run
# says the volume is cut short instead of ending as a scan of an empty volume.
for source in "$fat16" "$image" "$exfat"; do
  name=$(basename "$source" .img)
  head -c 4096 "$source" >"$work/$name-cut.img"
  expect_failure "$name-cut" "cut short" "$scanimage" list --mode 1 "$work/$name-cut.img"
  grep -qx "found 0" "$work/$name-cut.out" || fail "$name-cut: no listing: $(cat "$work/$name-cut.out")"
  expect_failure "$name-cut-recover" "cut short" "$scanimage" recover --mode 1 "$work/$name-cut.img" "$work/$name-cut"
  grep -qx "recovered 0 of 0" "$work/$name-cut-recover.out" || fail "$name-cut-recover: $(cat "$work/$name-cut-recover.out")"
done
head -c 4096 "$ntfs" >"$work/ntfs-cut.img"
expect_failure ntfs-cut "refused" "$scanimage" list --mode 1 "$work/ntfs-cut.img"

# The deep scan's format list and step: a name no plug-in has, and a step the settings never offer
# (the reader's window would grow with it), are refused before anything is scanned.
head -c 65536 "$image" >"$work/deep.img"
expect_failure no-format "no format named" "$scanimage" list --mode 6 "$work/deep.img" --types NOSUCHFORMAT
expect_failure empty-format "names no format" "$scanimage" list --mode 6 "$work/deep.img" --types ,
for step in 4294967295 0 1000 131072 4096x; do
  expect_failure "step-$step" "is not one of" "$scanimage" list --mode 6 "$work/deep.img" --step "$step"
done
"$scanimage" list --mode 6 "$work/deep.img" --step 4096 >"$work/step.out" 2>&1 ||
  fail "a step the settings offer was refused: $(cat "$work/step.out")"
echo "exit codes: every failure exits non-zero with its reason"
