# The main window's pages: the mode cards of the home page, the mode strip, the source rows' icons
# and bars, the page buttons, and the busy picture of the results page.
main_icons="$here/images/main"

# Mode cards, 150 x 170 with six-pixel corners: white on a light border; hover raises the card with a
# primary border and a soft shadow below.
png 150x170 home/card_nor.png -fill white -stroke '#DDE3EA' -strokewidth 1 \
  -draw "roundrectangle 1.5,1.5 148.5,166.5 6,6"
png 150x170 home/card_hot.png -fill '#1E8FD61A' -stroke none -draw "roundrectangle 3,5 147,169 7,7" \
  -fill white -stroke '#1E8FD6' -strokewidth 2 -draw "roundrectangle 2,1 148,165 6,6"
png 150x170 home/card_push.png -fill '#EAF3FC' -stroke '#1270B0' -strokewidth 2 \
  -draw "roundrectangle 2,2 148,166 6,6"
for icon in deleted formatted removable lost deep; do
  svg "$main_icons/$icon.svg" 64x64 "home/icon_$icon.png"
done
svg "$main_icons/shield.svg" 16x16 home/shield.png
svg "$main_icons/empty.svg" 64x64 main/empty_removable.png

# The source rows' icons (40 x 40) and the used-space bar's fill.
for icon in volume disk partition; do
  svg "$main_icons/$icon.svg" 40x40 "main/$icon.png"
done
png 8x6 main/space_fill.png -fill '#1E8FD6' -draw "rectangle 0,0 7,5"

# The mode strip: the chosen mode has a primary bar along its bottom; a hovered one a light ground.
png 120x48 main/tab_sel.png -fill '#1E8FD6' -draw "rectangle 16,45 103,47"
png 120x48 main/tab_hot.png -fill '#EAF3FC' -draw "rectangle 0,0 119,47"
svg "$main_icons/back.svg" 16x16 main/home.png

# Page buttons, 80 x 32 with four-pixel corners kept unstretched: primary (filled) and secondary
# (white with a border), each with its hot, pushed and disabled forms.
page_button() { # name, fill, border
  png 80x32 "main/$1.png" -fill "$2" -stroke "$3" -strokewidth 1 -draw "roundrectangle 0.5,0.5 79.5,31.5 4,4"
}
page_button primary_nor '#1E8FD6' '#1E8FD6'
page_button primary_hot '#3AA0E4' '#3AA0E4'
page_button primary_push '#1270B0' '#1270B0'
page_button primary_dis '#E6EBF1' '#DDE3EA'
page_button secondary_nor '#FFFFFF' '#DDE3EA'
page_button secondary_hot '#EAF3FC' '#3AA0E4'
page_button secondary_push '#D6E8F8' '#1270B0'
page_button secondary_dis '#F4F7FB' '#DDE3EA'

# The busy picture, 140 x 114: four frames of a ring of eight dots whose bright pair turns, a GIF89a
# that the program carries as a resource.
busy_frames=()
for frame in 0 1 2 3; do
  args=(-fill white -draw "rectangle 0,0 139,113")
  for dot in 0 1 2 3 4 5 6 7; do
    x=$(awk -v d="$dot" 'BEGIN { printf "%.1f", 70 + 26 * sin(d * 3.14159265 / 4) }')
    y=$(awk -v d="$dot" 'BEGIN { printf "%.1f", 57 - 26 * cos(d * 3.14159265 / 4) }')
    lit=$(( (dot / 2) == frame ))
    if [ "$lit" = 1 ]; then colour='#1E8FD6'; radius=6; else colour='#C5DDF2'; radius=4.5; fi
    args+=(-fill "$colour" -draw "circle $x,$y $(awk -v x="$x" -v r="$radius" 'BEGIN { printf "%.1f", x + r }'),$y")
  done
  png 140x114 "main/busy_$frame.png" "${args[@]}"
  busy_frames+=("$out/main/busy_$frame.png")
done
convert -delay 15 -dispose None "${busy_frames[@]}" -loop 0 +repage -strip "GIF:$out/main/busy.gif"
rm -f "${busy_frames[@]}"
