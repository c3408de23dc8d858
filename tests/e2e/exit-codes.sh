#!/usr/bin/env bash
# The drivers report failure with a non-zero exit and the reason: a destination that takes no
# file, a volume whose boot sector the scan refuses, an empty image for the deep scan.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
image=$(fixture_or_skip fat32.img)
ntfs=$(fixture_or_skip ntfs.img)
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
echo "exit codes: every failure exits non-zero with its reason"
