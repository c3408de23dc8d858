#!/usr/bin/env bash
# The results page's fill and filters over 200,000 synthetic found files: builds the benchmark
# without sanitizers in build/bench and prints items per second, the longest tick and each filter's time.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${DRAVOLIN_BUILD_ROOT:-$root/build}/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRAVOLIN_SANITIZE=OFF >/dev/null
cmake --build "$build" --target ResultFillBench -j "${DRAVOLIN_JOBS:-6}" >/dev/null
"$build/bench/ResultFillBench" "${1:-200000}"
