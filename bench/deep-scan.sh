#!/usr/bin/env bash
# The deep scan and carve beside PhotoRec, in paired runs, on three images of SIZE_MIB (1024):
#   normal  the sample files of tests/fixtures/make-carve (each written by its real tool) of 512
#           bytes or more, at sector boundaries with random bytes of up to 8 sectors between them;
#   seven   small files of seven formats (jpg, png, gif, bmp, wav, docx, gz), one every 97 sectors,
#           random bytes after each;
#   dense   the samples of 512 to 1984 bytes, one every 2 KiB, where the hits are many.
#   bench/deep-scan.sh [SIZE_MIB]
# The images are made once in build/bench; they are not sparse, every byte is real data. Each
# image is warmed, then Dravolin and PhotoRec carve it in turn, RUNS (3) times each, alternating
# which goes first, into a fresh folder in memory (/dev/shm unless OUT_ROOT says otherwise), so
# neither pays for the other's write-back or for a disk. For each run: wall time and CPU time (user
# + system); the medians are compared, and each carved file is checked against the placed ones
# (byte-exact, counted at most as often as placed). Then the scan alone (scanimage list) against
# a warm `cat IMAGE > /dev/null`, alternating: the scan's share of cat's speed. Prints `uptime`
# before and after, since the machine may be shared. With COLD=1 (root) the cache is dropped
# before each run instead. The last line holds every figure as key=value pairs for scripts.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${DRAVOLIN_BUILD_ROOT:-$root/build}/bench"
size="${1:-1024}"
runs="${RUNS:-3}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAVOLIN_SANITIZE=OFF >/dev/null
# The driver builds the plug-in libraries it loads from build/bench/type.
cmake --build "$build" --target scanimage >/dev/null
bash "$root/tests/fixtures/make-carve" "$build/fixtures" >/dev/null
scanimage="$build/tools/scanimage/scanimage"
out_root="$(mktemp -d "${OUT_ROOT:-/dev/shm}/deep-scan-bench.XXXXXX")"
trap 'rm -rf "$out_root"' EXIT

# make_image IMAGE BYTES MODE (normal, seven or dense; see above).
make_image() {
  local image="$1" total="$2" mode="$3"
  [ -f "$image.ok" ] && [ "$(stat -c %s "$image")" -eq "$total" ] && return 0
  python3 - "$build/fixtures" "$image" "$image.placed" "$total" "$mode" <<'PY'
import hashlib, os, random, sys
folder, image, placed, total, mode = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
seven = ["progressive.jpg", "drawing.png", "still.gif", "picture.bmp", "tone.wav", "letter.docx", "text.gz"]
samples = []
for line in open(os.path.join(folder, "carve.img.manifest")):
    f = line.rstrip("\n").split("\t")
    size = int(f[1])
    if ((mode == "normal" and size >= 512) or (mode == "dense" and 512 <= size <= 1984) or
            (mode == "seven" and f[0] in seven)):
        samples.append(open(os.path.join(folder, "carve", f[0]), "rb").read())
rng = random.Random(1)
pos, count = 0, 0
with open(image + ".part", "wb") as out, open(placed, "w") as log:
    while True:
        s = samples[count % len(samples)]
        if mode == "dense":
            at, gap = (pos + 2047) // 2048 * 2048, 0
        elif mode == "seven":
            at, gap = count * 97 * 512, 0
        else:
            at, gap = (pos + 511) // 512 * 512, rng.randrange(1, 8 * 512)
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
  touch "$image.ok"
}

# Files among a folder's whose bytes equal a placed file, each placed file counted at most as often
# as it was placed.
exact() {
  python3 - "$1" "$2" <<'PY'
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

cold() { [ "${COLD:-0}" = 1 ] && { sync; echo 3 >/proc/sys/vm/drop_caches; }; true; }
times="$out_root/times"
# timed KIND IMAGE OUT COMMAND...: runs the command, appends "KIND IMAGE wall_s cpu_s peak_kib".
timed() {
  local kind="$1" name="$2"
  shift 2
  cold
  local t0 t1
  t0=$(date +%s%N)
  /usr/bin/time -f "%U %S %M" -o "$out_root/time.one" "$@" >"$out_root/last.log" 2>&1 || true
  t1=$(date +%s%N)
  read -r user sys kib <"$out_root/time.one"
  python3 -c 'import sys; print(sys.argv[1], sys.argv[2], (int(sys.argv[4]) - int(sys.argv[3])) / 1e9,
              float(sys.argv[5]) + float(sys.argv[6]), sys.argv[7])' \
    "$kind" "$name" "$t0" "$t1" "$user" "$sys" "$kib" >>"$times"
}
run_dravolin() { # NAME IMAGE
  rm -rf "$out_root/d"; mkdir -p "$out_root/d"
  timed dravolin "$1" "$scanimage" recover --mode 6 "$2" "$out_root/d"
  tail -1 "$out_root/last.log" >"$out_root/d.summary"
}
run_photorec() { # NAME IMAGE
  rm -rf "$out_root/p"; mkdir -p "$out_root/p"
  # Every format, paranoid; PhotoRec writes its log to the working folder.
  (cd "$out_root" && timed photorec "$1" photorec /log /d "$out_root/p/recup_dir" /cmd "$2" \
    partition_none,options,paranoid,fileopt,everything,enable,search)
}

have_photorec=0
command -v photorec >/dev/null 2>&1 && have_photorec=1
echo "load before: $(uptime)"
: >"$times"
summary=""
for mode in normal seven dense; do
  image="$build/deep-scan-$mode-${size}M.img"
  [ "$mode" = normal ] && image="$build/deep-scan-${size}M.img"
  [ "$mode" = dense ] && image="$build/deep-scan-dense-${size}M.img"
  make_image "$image" $((size * 1048576)) "$mode"
  placed=$(wc -l <"$image.placed")
  [ "${COLD:-0}" = 1 ] || cat "$image" >/dev/null
  d_exact=0 p_exact=0
  for run in $(seq "$runs"); do
    # Alternate which carver goes first, so neither always meets the other's leftovers.
    if [ $((run % 2)) = 1 ] || [ "$have_photorec" = 0 ]; then
      run_dravolin "$mode" "$image"; d_exact=$(exact "$image.placed" "$out_root/d"); rm -rf "$out_root/d"
      [ "$have_photorec" = 1 ] && { run_photorec "$mode" "$image"; p_exact=$(exact "$image.placed" "$out_root/p"); rm -rf "$out_root/p"; }
    else
      run_photorec "$mode" "$image"; p_exact=$(exact "$image.placed" "$out_root/p"); rm -rf "$out_root/p"
      run_dravolin "$mode" "$image"; d_exact=$(exact "$image.placed" "$out_root/d"); rm -rf "$out_root/d"
    fi
  done
  # The scan alone against a warm read of the same image, alternating.
  for run in $(seq "$runs"); do
    timed cat "$mode" sh -c 'exec cat "$1" >/dev/null' cat "$image"
    timed scan "$mode" "$scanimage" list --mode 6 "$image"
  done
  summary="$summary $mode:$placed:$d_exact:$p_exact:$(cat "$out_root/d.summary" | tr ' ' '_')"
done
echo "load after:  $(uptime)"
python3 - "$times" "$size" "$have_photorec" $summary <<'PY'
import collections, statistics, sys
rows = collections.defaultdict(list)
for line in open(sys.argv[1]):
    kind, mode, wall, cpu, kib = line.split()
    rows[(kind, mode)].append((float(wall), float(cpu), int(kib)))
size_mb = int(sys.argv[2]) * 1048576 / 1e6
have_photorec = sys.argv[3] == "1"
med = lambda kind, mode, i: statistics.median(r[i] for r in rows[(kind, mode)]) if rows[(kind, mode)] else 0.0
figures = []
for item in sys.argv[4:]:
    mode, placed, d_exact, p_exact, said = item.split(":", 4)
    dw, dc, pw, pc = med("dravolin", mode, 0), med("dravolin", mode, 1), med("photorec", mode, 0), med("photorec", mode, 1)
    dk = max(r[2] for r in rows[("dravolin", mode)])
    cw, sw, sc = med("cat", mode, 0), med("scan", mode, 0), med("scan", mode, 1)
    print("%-6s dravolin %6.2f s wall %6.2f s cpu %5.0f MB/s, exact %s of %s, peak %d KiB (%s)"
          % (mode, dw, dc, size_mb / dw, d_exact, placed, dk, said.replace("_", " ")))
    if have_photorec:
        print("%-6s photorec %6.2f s wall %6.2f s cpu %5.0f MB/s, exact %s of %s" % (mode, pw, pc, size_mb / pw, p_exact, placed))
        print("%-6s ratio    %6.2fx wall, dravolin's cpu %.2fx photorec's" % (mode, pw / dw, dc / pc))
    print("%-6s scan     %6.2f s wall %6.2f s cpu beside cat %.2f s: %.0f %% of cat's speed"
          % (mode, sw, sc, cw, 100 * cw / sw))
    figures.append("%s_ratio=%.2f %s_cpu_ratio=%.2f %s_exact=%s/%s %s_photorec_exact=%s/%s %s_scan_share=%.2f %s_peak_kib=%d"
                   % (mode, pw / dw if have_photorec else 0, mode, dc / pc if have_photorec else 0, mode, d_exact, placed,
                      mode, p_exact, placed, mode, cw / sw, mode, dk))
print("deep-scan: " + " ".join(figures))
PY
