# The main window's pictures: the window buttons, the caption band and the logo.

# Window buttons, 32 x 30 (the message box shows them at 30 x 30): a white glyph on the caption.
glyph_close=(-stroke white -strokewidth 2 -draw "line 11,10 20,19" -draw "line 20,10 11,19")
glyph_min=(-fill white -stroke none -draw "rectangle 10,15 21,16")
glyph_max=(-fill none -stroke white -strokewidth 1 -draw "rectangle 10,9 21,20" -draw "line 10,10 21,10")
glyph_menu=(-fill white -stroke none -draw "rectangle 10,10 21,11" -draw "rectangle 10,15 21,16" -draw "rectangle 10,20 21,21")
glyph_restore=(-fill none -stroke white -strokewidth 1 -draw "rectangle 10,12 18,20" -draw "polyline 13,12 13,9 21,9 21,17 18,17")
for name in close min max restore menu; do
  glyph="glyph_$name[@]"
  png 32x30 "sys/${name}_nor.png" "${!glyph}"
  if [ "$name" = close ]; then hot='#E81123'; push='#B00C1A'; else hot='#3AA0E4'; push='#1270B0'; fi
  png 32x30 "sys/${name}_hot.png" -fill "$hot" -draw "rectangle 0,0 31,29" "${!glyph}"
  png 32x30 "sys/${name}_push.png" -fill "$push" -draw "rectangle 0,0 31,29" "${!glyph}"
done

# The main window's caption band and logo.
mkdir -p "$out/frame"
convert -size 16x74 gradient:'#2A9BE6-#1677C4' -strip -define png:exclude-chunks=date,time "PNG32:$out/frame/caption_bg.png"
png 48x48 frame/logo.png -fill white -draw "roundrectangle 4,4 43,43 9,9" -fill '#1E8FD6' \
  -draw "circle 24,24 24,12" -fill white -draw "circle 24,24 24,18" -stroke '#1E8FD6' -strokewidth 4 \
  -draw "line 29,29 37,37"
