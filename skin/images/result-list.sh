# The result list: the rows' and tiles' check boxes, the recoverability dots, the preview icon, the
# media tiles' play symbol (normal and hot side by side) and the header band.

png 14x14 checkbox/check_normal.png -fill white -stroke '#8C8C8C' -draw "rectangle 0.5,0.5 13.5,13.5"
png 14x14 checkbox/checked_down.png -fill '#1E8FD6' -stroke '#1E8FD6' -draw "rectangle 0.5,0.5 13.5,13.5" \
  -fill none -stroke white -strokewidth 2 -draw "polyline 3,7 6,10 11,4"

dot() { # name, colour
  png 10x10 "mask/$1.png" -fill "$2" -draw "circle 5,5 5,1"
}
dot green '#2DB84D'
dot yellow '#F5A623'
dot red '#E5484D'

# A magnifier, 20 x 20: the lens and its handle in primary blue.
png 20x20 ico/preview.png -fill none -stroke '#1E8FD6' -strokewidth 2 -draw "circle 8,8 8,2.5" \
  -draw "line 12.5,12.5 17.5,17.5"

# The play symbol over a media tile's picture area: a round button with a triangle, 150 x 110 each.
png 300x110 button/btnPlay.png \
  -fill '#1E8FD6' -draw "circle 75,55 75,30" -fill white -draw "polygon 66,42 66,68 88,55" \
  -fill '#3AA0E4' -draw "circle 225,55 225,28" -fill white -draw "polygon 216,42 216,68 238,55"

png 4x26 listitem/list_header_bg.png -fill '#F4F7FB' -draw "rectangle 0,0 3,24" -fill '#DDE3EA' -draw "line 0,25 3,25"
