#!/usr/bin/env bash
# A destination that already holds links and files of the names a recovery writes: a dangling link
# named as a recovered file, a folder of the disk that is a link to a folder outside, and a file of
# a recovered file's name. Every file still lands inside the destination under a free name, byte
# for byte what a clean destination gets, and nothing outside the destination changes.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
image=$(fixture_or_skip ntfs.img)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$scanimage" recover --mode 1 "$image" "$work/clean" --keep-paths >"$work/clean.out" 2>"$work/clean.err" ||
  fail "the recovery into a clean folder failed: $(tail -3 "$work/clean.err")"
count=$(tail -1 "$work/clean.out")
mapfile -t files < <(cd "$work/clean" && find . -type f | sed 's|^\./||' | sort)
[ "${#files[@]}" -ge 3 ] || fail "the clean recovery wrote ${#files[@]} files"
mapfile -t folders < <(cd "$work/clean" && find . -mindepth 1 -type d | sed 's|^\./||' | sort)
[ "${#folders[@]}" -ge 1 ] || fail "the clean recovery made no folder"

mkdir -p "$work/outside" "$work/hostile"
echo "outside, keep" >"$work/outside/keep.txt"
# The deepest folder of the disk is a link to the folder outside.
linked="${folders[${#folders[@]}-1]}"
mkdir -p "$work/hostile/$(dirname "$linked")"
ln -s "$work/outside" "$work/hostile/$linked"
# The first file not under that folder: a dangling link of its name, leading outside.
dangling=
for f in "${files[@]}"; do
  case "$f" in "$linked"/*) continue ;; esac
  dangling="$f"; break
done
[ -n "$dangling" ] || fail "every file lies under $linked"
mkdir -p "$work/hostile/$(dirname "$dangling")"
ln -s "$work/outside/escaped.bin" "$work/hostile/$dangling"
# The last file: a file of the user's of its name.
taken=
for f in "${files[@]}"; do
  case "$f" in "$linked"/*|"$dangling") continue ;; esac
  taken="$f"
done
if [ -n "$taken" ]; then
  mkdir -p "$work/hostile/$(dirname "$taken")"
  echo "the user's own file" >"$work/hostile/$taken"
fi
before=$(cd "$work/outside" && find . -printf '%p %s %y\n' | sort; sha256sum keep.txt)

"$scanimage" recover --mode 1 "$image" "$work/hostile" --keep-paths >"$work/hostile.out" 2>"$work/hostile.err" ||
  fail "the recovery into the planted folder failed: $(tail -3 "$work/hostile.err")"
[ "$(tail -1 "$work/hostile.out")" = "$count" ] || fail "planted: $(tail -1 "$work/hostile.out"), clean: $count"

after=$(cd "$work/outside" && find . -printf '%p %s %y\n' | sort; sha256sum keep.txt)
[ "$before" = "$after" ] || fail "the folder outside changed: $after"
[ "$(readlink "$work/hostile/$linked")" = "$work/outside" ] || fail "the linked folder was replaced"
[ "$(readlink "$work/hostile/$dangling")" = "$work/outside/escaped.bin" ] || fail "the dangling link was replaced"
[ ! -e "$work/outside/escaped.bin" ] || fail "a file was written through the dangling link"
if [ -n "$taken" ]; then
  [ "$(cat "$work/hostile/$taken")" = "the user's own file" ] || fail "the file $taken was overwritten"
fi
# Every recovered file is there, inside the destination, as a plain file (links are not counted).
sums() { (cd "$1" && find . -type f -exec sha256sum {} + | cut -d' ' -f1 | sort); }
clean_sums=$(sums "$work/clean")
hostile_sums=$(sums "$work/hostile" | grep -vx "$(echo "the user's own file" | sha256sum | cut -d' ' -f1)" || true)
[ "$clean_sums" = "$hostile_sums" ] || fail "the planted destination does not hold the clean recovery's files"
echo "destination: ${#files[@]} files inside the planted folder under free names, nothing outside changed"
