#!/usr/bin/env bash
# Draws the skin's pictures with ImageMagick into the folder given. Every picture is plain geometry
# (no fonts), written without time stamps, so that the same tools draw the same bytes.
set -euo pipefail
out="$1"
mkdir -p "$out/sys" "$out/msg" "$out/control" "$out/frame"

png() { # size, output, drawing arguments...
  local size="$1" file="$2"; shift 2
  convert -size "$size" xc:none "$@" -strip -define png:exclude-chunks=date,time "PNG32:$out/$file"
}

# Window buttons, 32 x 30 (the message box shows them at 30 x 30): a white glyph on the caption.
glyph_close=(-stroke white -strokewidth 2 -draw "line 11,10 20,19" -draw "line 20,10 11,19")
glyph_min=(-fill white -stroke none -draw "rectangle 10,15 21,16")
glyph_max=(-fill none -stroke white -strokewidth 1 -draw "rectangle 10,9 21,20" -draw "line 10,10 21,10")
glyph_restore=(-fill none -stroke white -strokewidth 1 -draw "rectangle 10,12 18,20" -draw "polyline 13,12 13,9 21,9 21,17 18,17")
for name in close min max restore; do
  glyph="glyph_$name[@]"
  png 32x30 "sys/${name}_nor.png" "${!glyph}"
  if [ "$name" = close ]; then hot='#E81123'; push='#B00C1A'; else hot='#3AA0E4'; push='#1270B0'; fi
  png 32x30 "sys/${name}_hot.png" -fill "$hot" -draw "rectangle 0,0 31,29" "${!glyph}"
  png 32x30 "sys/${name}_push.png" -fill "$push" -draw "rectangle 0,0 31,29" "${!glyph}"
done

# Message pictures, 40 x 40: information (blue, an "i"), error (red, a cross), warning (amber, "!").
png 40x40 msg/info.png -fill '#1E8FD6' -draw "circle 20,20 20,2" -fill white -draw "circle 20,12 20,9.5" \
  -draw "roundrectangle 17.5,17 22.5,31 1.5,1.5"
png 40x40 msg/error.png -fill '#E5393B' -draw "circle 20,20 20,2" -stroke white -strokewidth 4 \
  -draw "line 13,13 27,27" -draw "line 27,13 13,27"
png 40x40 msg/warn.png -fill '#F5A623' -draw "polygon 20,3 38,36 2,36" -fill white \
  -draw "roundrectangle 18,13 22,27 1.5,1.5" -draw "circle 20,31 20,29"

# Buttons, 80 x 26, drawn with four-pixel corners that the layout keeps unstretched.
button() { # name, fill, border
  png 80x26 "control/$1.png" -fill "$2" -stroke "$3" -strokewidth 1 -draw "roundrectangle 0.5,0.5 79.5,25.5 4,4"
}
button btn_blue_nor '#1E8FD6' '#1A7FC0'
button btn_blue_hot '#3AA0E4' '#2A90D4'
button btn_blue_push '#1270B0' '#0F5F98'
button btn_gray_nor '#F2F2F2' '#C8C8C8'
button btn_gray_hot '#E6F2FB' '#8CC4EA'
button btn_gray_push '#D6E8F5' '#6AB0E0'

# Check box and radio button, 16 x 16.
png 16x16 control/check_nor.png -fill white -stroke '#8C8C8C' -draw "rectangle 0.5,0.5 15.5,15.5"
png 16x16 control/check_sel.png -fill white -stroke '#1E8FD6' -draw "rectangle 0.5,0.5 15.5,15.5" \
  -fill none -stroke '#1E8FD6' -strokewidth 2 -draw "polyline 3.5,8 6.5,11.5 12.5,4.5"
png 16x16 control/radio_nor.png -fill white -stroke '#8C8C8C' -draw "circle 8,8 8,0.8"
png 16x16 control/radio_sel.png -fill white -stroke '#1E8FD6' -draw "circle 8,8 8,0.8" -fill '#1E8FD6' \
  -stroke none -draw "circle 8,8 8,4"

# Scroll bar thumbs, 12 x 36 with twelve-pixel round ends.
png 12x36 control/scroll_nor.png -fill '#C9CED6' -draw "roundrectangle 2,1 9,34 3.5,3.5"
png 12x36 control/scroll_hot.png -fill '#9AA3B0' -draw "roundrectangle 2,1 9,34 3.5,3.5"

# The fill of progress bars, stretched over the bar: the primary colour.
png 8x8 control/progress_fore.png -fill '#1E8FD6' -draw "rectangle 0,0 7,7"

# The main window's caption band and logo.
convert -size 16x74 gradient:'#2A9BE6-#1677C4' -strip -define png:exclude-chunks=date,time "PNG32:$out/frame/caption_bg.png"
png 48x48 frame/logo.png -fill white -draw "roundrectangle 4,4 43,43 9,9" -fill '#1E8FD6' \
  -draw "circle 24,24 24,12" -fill white -draw "circle 24,24 24,18" -stroke '#1E8FD6' -strokewidth 4 \
  -draw "line 29,29 37,37"
