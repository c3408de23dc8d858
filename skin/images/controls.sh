# The shared controls: buttons, check boxes, radio buttons and scroll bars.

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

