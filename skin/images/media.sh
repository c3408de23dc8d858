# The media player's pictures: the transport buttons in their normal, hot and disabled colours, the
# sliders' thumb, the music picture of an audio file, and the error and waiting signs.

media_icon() { # source name, output stem: three colours of one line icon, 24 x 24
  local name="$1" stem="$2" state colour
  for state in nor:'#1E8FD6' hot:'#3AA0E4' push:'#1270B0' dis:'#B8BFCA'; do
    colour="${state#*:}"
    sed "s/COLOUR/$colour/g" "$here/images/media/$name.svg" >"$out/$stem.svg.tmp"
    svg "$out/$stem.svg.tmp" 24x24 "${stem}_${state%%:*}.png"
    rm -f "$out/$stem.svg.tmp"
  done
}
mkdir -p "$out/media"
for icon in play pause backward forward volume mute; do
  media_icon "$icon" "media/$icon"
done

svg "$here/images/media/music.svg" 128x128 music_pic.png
svg "$here/images/media/error.svg" 48x48 ico/error.png
svg "$here/images/media/wait.svg" 48x48 ico/wait.png
# The sliders: a 4-pixel track in the middle of the 12-pixel control, stretched along it, its filled
# part and a round thumb.
png 8x12 media/track.png -fill '#E6EBF1' -draw "rectangle 0,4 7,7"
png 8x12 media/track_fill.png -fill '#1E8FD6' -draw "rectangle 0,4 7,7"
png 12x12 media/thumb.png -fill white -stroke '#1E8FD6' -strokewidth 2 -draw "circle 5.5,5.5 5.5,1.5"
png 12x12 media/thumb_hot.png -fill '#3AA0E4' -stroke '#1E8FD6' -strokewidth 2 -draw "circle 5.5,5.5 5.5,1.5"
