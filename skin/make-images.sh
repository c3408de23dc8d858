#!/usr/bin/env bash
# Draws the skin's pictures with ImageMagick into the folder given. Every picture is plain geometry
# (no fonts) or a small SVG rendered with rsvg-convert, written without time stamps, so that the same
# tools draw the same bytes. The pictures of each window family are drawn by a script of its own in
# images/ (frame.sh, message.sh, ...), run in name order with the helpers below.
set -euo pipefail
out="$1"

png() { # size, output, drawing arguments...
  local size="$1" file="$2"; shift 2
  mkdir -p "$(dirname "$out/$file")"
  convert -size "$size" xc:none "$@" -strip -define png:exclude-chunks=date,time "PNG32:$out/$file"
}

svg() { # svg source, size, output: an icon drawn from its source at the size it is shown
  local source="$1" size="$2" file="$3"
  mkdir -p "$(dirname "$out/$file")"
  rsvg-convert -w "${size%x*}" -h "${size#*x}" "$source" -o "$out/$file.tmp.png"
  convert "$out/$file.tmp.png" -strip -define png:exclude-chunks=date,time "PNG32:$out/$file"
  rm -f "$out/$file.tmp.png"
}

here="$(cd "$(dirname "$0")" && pwd)"
for family in "$here"/images/*.sh; do
  # shellcheck source=/dev/null
  source "$family"
done
