#!/usr/bin/env bash
# Draws the program's icons with ImageMagick into the folder given: app.ico (the main window) and
# skinlost.ico (the skin-lost dialog), each at 48, 32 and 16 pixels.
set -euo pipefail
out="$1"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The program: a white magnifier on a blue rounded square.
convert -size 256x256 xc:none -fill '#1E8FD6' -draw "roundrectangle 8,8 247,247 48,48" \
  -fill none -stroke white -strokewidth 22 -draw "circle 112,112 112,52" \
  -draw "line 156,156 206,206" -strip "PNG32:$work/app.png"
# The skin-lost dialog: a white cross on a red disc.
convert -size 256x256 xc:none -fill '#E5393B' -draw "circle 128,128 128,8" \
  -stroke white -strokewidth 28 -draw "line 80,80 176,176" -draw "line 176,80 80,176" \
  -strip "PNG32:$work/error.png"
for pair in "app:app" "error:skinlost"; do
  from="${pair%%:*}" to="${pair##*:}"
  for size in 48 32 16; do
    convert "$work/$from.png" -resize "${size}x${size}" -strip "PNG32:$work/$to-$size.png"
  done
  convert "$work/$to-48.png" "$work/$to-32.png" "$work/$to-16.png" -compress None "$out/$to.ico"
done
