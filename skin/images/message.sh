# The message box's pictures.

# Message pictures, 40 x 40: information (blue, an "i"), error (red, a cross), warning (amber, "!").
png 40x40 msg/info.png -fill '#1E8FD6' -draw "circle 20,20 20,2" -fill white -draw "circle 20,12 20,9.5" \
  -draw "roundrectangle 17.5,17 22.5,31 1.5,1.5"
png 40x40 msg/error.png -fill '#E5393B' -draw "circle 20,20 20,2" -stroke white -strokewidth 4 \
  -draw "line 13,13 27,27" -draw "line 27,13 13,27"
png 40x40 msg/warn.png -fill '#F5A623' -draw "polygon 20,3 38,36 2,36" -fill white \
  -draw "roundrectangle 18,13 22,27 1.5,1.5" -draw "circle 20,31 20,29"

