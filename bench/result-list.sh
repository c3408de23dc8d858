#!/usr/bin/env bash
# The result list at 200,000 deep-scan hits: the native bench of the page and its list (fill, a sort
# by each column, a wheel notch, a drag to the end, tick all, a tree tick, a name filter, each with
# the repaint that follows, and the bytes per row), then the same actions in the real window of the
# tests' build under Wine and Xvfb, timed by the window itself from the input to the end of the
# paint that answers it, with the process's memory per row.
#   bench/result-list.sh [HITS]      (WINE=0 runs only the native part)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${DRAVOLIN_BUILD_ROOT:-$root/build}/bench"
hits="${1:-200000}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRAVOLIN_SANITIZE=OFF >/dev/null
cmake --build "$build" --target ResultListBench -j "${DRAVOLIN_JOBS:-6}" >/dev/null
echo "== native: the page and its list"
"$build/bench/ResultListBench" "$hits"
[ "${WINE:-1}" = 0 ] && exit 0
win="${DRAVOLIN_BUILD_ROOT:-$root/build}/win"
if [ ! -f "$win/DravolinTest.exe" ]; then
  cmake -S "$root" -B "$win" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
    -DDRAVOLIN_TEST_HOOKS=ON -DDRAVOLIN_FIXTURE_DIR="${DRAVOLIN_BUILD_ROOT:-$root/build}/fixtures" >/dev/null
fi
cmake --build "$win" -j "${DRAVOLIN_JOBS:-6}" >/dev/null
echo "== Wine: the real window"
python3 "$root/bench/result-list-window.py" --build "$win" --source "$root" \
  --fixtures "${DRAVOLIN_BUILD_ROOT:-$root/build}/fixtures" --hits "$hits"
