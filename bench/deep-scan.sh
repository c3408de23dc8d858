#!/usr/bin/env bash
# Deep-scan throughput over a 1 GiB image of real files, beside `cat IMAGE > /dev/null` and PhotoRec,
# with the number of files each carved byte-exact. Prints figures; not run in CI.
#   bench/deep-scan.sh [SIZE_MIB]
# The image is made once in build/bench from the sample files of tests/fixtures/make-carve (each
# written by its real tool), repeated at sector boundaries with random bytes between them, so it is
# not sparse and every byte is real data. Both carvers then read it from the page cache after a
# warming read; with COLD=1 (root) the cache is dropped before each, to measure the disk instead.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${DRAVOLIN_BUILD_ROOT:-$root/build}/bench"
size="${1:-1024}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAVOLIN_SANITIZE=OFF >/dev/null
# The driver and the plug-in libraries it loads from build/bench/type.
plugins=$(ninja -C "$build" -t targets all | sed -n 's/^\(file_[a-z0-9]*\): .*/\1/p' | sort -u)
cmake --build "$build" --target dravolin-deepscan $plugins >/dev/null
bash "$root/tests/fixtures/make-carve" "$build/fixtures" >/dev/null
image="$build/deep-scan-${size}M.img"
placed="$image.placed"
if [ ! -f "$image" ] || [ ! -f "$placed" ] || [ "$(stat -c %s "$image")" -ne $((size * 1048576)) ]; then
  python3 - "$build/fixtures" "$image" "$placed" $((size * 1048576)) <<'PY'
import hashlib, os, random, sys
folder, image, placed, total = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
samples = []
for line in open(os.path.join(folder, "carve.img.manifest")):
    f = line.rstrip("\n").split("\t")
    if int(f[1]) >= 512:
        samples.append(open(os.path.join(folder, "carve", f[0]), "rb").read())
rng = random.Random(1)
pos, count = 0, 0
with open(image + ".part", "wb") as out, open(placed, "w") as log:
    while True:
        s = samples[count % len(samples)]
        at = (pos + 511) // 512 * 512
        gap = rng.randrange(1, 8 * 512)
        if at + len(s) + gap > total:
            break
        out.write(os.urandom(at - pos))
        out.write(s)
        out.write(os.urandom(gap))
        log.write("%d\t%s\n" % (at, hashlib.sha256(s).hexdigest()))
        pos = at + len(s) + gap
        count += 1
    out.write(os.urandom(total - pos))
os.replace(image + ".part", image)
PY
fi
placed_count=$(wc -l <"$placed")
bytes=$(stat -c %s "$image")
cold() { [ "${COLD:-0}" = 1 ] && sync && echo 3 >/proc/sys/vm/drop_caches; true; }
now() { date +%s%N; }
rate() { python3 -c 'import sys; b, ns = int(sys.argv[1]), int(sys.argv[2]); print("%.0f MB/s (%.2f s)" % (b / 1e6 / (ns / 1e9), ns / 1e9))' "$1" "$2"; }
# Files among a folder's whose bytes equal a placed file, each placed file counted at most as often as it was placed.
exact() {
  python3 - "$placed" "$1" <<'PY'
import collections, hashlib, os, sys
want = collections.Counter(l.split("\t")[1].strip() for l in open(sys.argv[1]))
got = collections.Counter()
for d, _, files in os.walk(sys.argv[2]):
    for f in files:
        h = hashlib.sha256(open(os.path.join(d, f), "rb").read()).hexdigest()
        if h in want:
            got[h] += 1
print(sum(min(n, want[h]) for h, n in got.items()))
PY
}
echo "image: $bytes bytes, $placed_count real files placed"
[ "${COLD:-0}" = 1 ] || cat "$image" >/dev/null
cold; t0=$(now); cat "$image" >/dev/null; t1=$(now)
echo "cat:       $(rate "$bytes" $((t1 - t0)))"

out="$build/deep-scan-out"
rm -rf "$out"; mkdir -p "$out"
cold; t0=$(now); "$build/dravolin-deepscan" recover "$image" "$out" >"$build/deep-scan.log"; t1=$(now)
echo "dravolin:  $(rate "$bytes" $((t1 - t0))), $(tail -1 "$build/deep-scan.log"), exact $(exact "$out") of $placed_count"

if command -v photorec >/dev/null 2>&1; then
  pout="$build/photorec-out"
  rm -rf "$pout"; mkdir -p "$pout"
  cold; t0=$(now)
  (cd "$build" && photorec /log /d "$pout/recup_dir" /cmd "$image" partition_none,options,paranoid,fileopt,everything,enable,search >/dev/null 2>&1) || true
  t1=$(now)
  echo "photorec:  $(rate "$bytes" $((t1 - t0))), $(find "$pout" -type f | wc -l) files, exact $(exact "$pout") of $placed_count"
else
  echo "photorec:  not installed (testdisk package)"
fi
