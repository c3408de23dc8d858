#!/usr/bin/env bash
# The result list of a large scan: 200,000 rows in owner-data mode (fill in the fill timer's slices,
# filter to half and back, one layout and paint of a screen of rows and of tiles), and the same rows
# as one element each. Builds the benchmark without sanitizers and runs it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${DRAVOLIN_BUILD_ROOT:-$root/build}/bench"
mkdir -p "$build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAVOLIN_SANITIZE=OFF >/dev/null
cmake --build "$build" --target OwnerDataListBench >/dev/null
"$build/bench/OwnerDataListBench"
