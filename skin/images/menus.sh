# The pop-up menus' pictures.

# The menus' panel, stretched with "40,8,8,8" kept unstretched: white with the panel border and
# three-pixel corners, as the window's rounded clip cuts them.
png 64x32 control/menu_bk2.png -fill white -stroke '#DDE3EA' -strokewidth 1 \
  -draw "roundrectangle 0.5,0.5 63.5,31.5 3,3"
# The separator line between groups of items: one pixel of the panel border, stretched sideways.
png 16x1 control/menu_line.png -fill '#DDE3EA' -draw "rectangle 0,0 15,0"
