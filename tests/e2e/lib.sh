# Shared steps of the end-to-end scripts: the driver, the fixture folder, skips and failures.
DRAVOLIN_SOURCE="${DRAVOLIN_SOURCE:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
scanimage="$DRAVOLIN_SOURCE/scripts/scanimage"
fixtures="${DRAVOLIN_FIXTURES:-$DRAVOLIN_SOURCE/build/fixtures}"

fixture_or_skip() { # NAME: the image's path, or exit 77 (skipped) with the reason
  local image="$fixtures/$1"
  if [ ! -f "$image" ]; then
    echo "skipped: the fixture $1 is missing from $fixtures (tests/fixtures/make-all makes it)" >&2
    exit 77
  fi
  echo "$image"
}

fail() {
  echo "FAILED: $*" >&2
  exit 1
}
