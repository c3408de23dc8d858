# The phone pages: the connecting page's two prompt pictures (a phone and its cable, and a phone with
# a lock for the one that lacks root), the choice cards' icons and the storage rows' icon.
phone_icons="$here/images/phone"

# The prompt, 240 x 160 on the page ground: a phone outline, its cable and the computer's plug; the
# root variant puts a padlock in the phone's screen and colours it as a warning.
phone_prompt() { # output, screen colour, extra drawing arguments...
  local file="$1" screen="$2"; shift 2
  png 240x160 "$file" -fill white -stroke '#1E8FD6' -strokewidth 3 -draw "roundrectangle 88,10 152,140 8,8" \
    -fill "$screen" -stroke none -draw "rectangle 95,26 145,118" \
    -fill none -stroke '#1E8FD6' -strokewidth 3 -draw "line 113,130 127,130" \
    -draw "line 120,140 120,152" -draw "line 120,152 210,152" \
    -fill '#1E8FD6' -stroke none -draw "roundrectangle 206,144 226,158 2,2" "$@"
}
phone_prompt mobile-connect-bg.png '#EAF3FC' -fill '#1E8FD6' -draw "circle 120,72 120,60"
phone_prompt mobile-connect-root.png '#FDEFE0' -fill none -stroke '#F5A623' -strokewidth 3 \
  -draw "arc 110,52 130,80 180,360" -fill '#F5A623' -stroke none -draw "roundrectangle 106,66 134,90 3,3"

# The choice cards of the connected page, 150 x 150, and their 48-pixel icons.
png 150x150 phone/card_nor.png -fill white -stroke '#DDE3EA' -strokewidth 1 \
  -draw "roundrectangle 1.5,1.5 148.5,146.5 6,6"
png 150x150 phone/card_hot.png -fill '#1E8FD61A' -stroke none -draw "roundrectangle 3,5 147,149 7,7" \
  -fill white -stroke '#1E8FD6' -strokewidth 2 -draw "roundrectangle 2,1 148,145 6,6"
png 150x150 phone/card_push.png -fill '#EAF3FC' -stroke '#1270B0' -strokewidth 2 \
  -draw "roundrectangle 2,2 148,146 6,6"
for icon in sms contact call storage; do
  svg "$phone_icons/$icon.svg" 48x48 "phone/icon_$icon.png"
done
svg "$phone_icons/phone.svg" 40x40 phone/row_storage.png

# The "deleted only" check box, 16 x 16: an empty box and a ticked one.
png 16x16 phone/check_off.png -fill white -stroke '#B8BFCA' -strokewidth 1 -draw "roundrectangle 0.5,0.5 15.5,15.5 2,2"
png 16x16 phone/check_on.png -fill '#1E8FD6' -stroke '#1E8FD6' -strokewidth 1 \
  -draw "roundrectangle 0.5,0.5 15.5,15.5 2,2" -fill none -stroke white -strokewidth 2 -draw "polyline 4,8 7,11 12,5"
