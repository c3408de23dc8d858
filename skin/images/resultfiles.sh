# The type page's and the range list's row pictures.

# The rows' check box: a strip of eight 16 x 16 frames that the row markup picks by index:
# 0 empty, 1 empty hot, 2 empty disabled, 3 the third look (a square mark, counted as unchecked),
# 4 ticked, 5 ticked hot, 6 ticked disabled, 7 the third look disabled.
box_frame() { # x offset, border colour, fill
  echo "-fill $3 -stroke $2 -strokewidth 1 -draw \"rectangle $(( $1 + 1 )).5,1.5 $(( $1 + 14 )).5,14.5\""
}
tick() { # x offset, colour
  echo "-fill none -stroke $2 -strokewidth 2 -draw \"polyline $(( $1 + 4 )),8 $(( $1 + 7 )),11.5 $(( $1 + 12 )),5\""
}
square() { # x offset, colour
  echo "-fill $2 -stroke none -draw \"rectangle $(( $1 + 5 )),5 $(( $1 + 10 )),10\""
}
eval png 128x16 control/checkbox3.png \
  "$(box_frame 0 "'#8C8C8C'" white)" "$(box_frame 16 "'#1E8FD6'" white)" "$(box_frame 32 "'#B8BFCA'" "'#F4F7FB'")" \
  "$(box_frame 48 "'#1E8FD6'" white)" "$(square 48 "'#1E8FD6'")" \
  "$(box_frame 64 "'#1E8FD6'" white)" "$(tick 64 "'#1E8FD6'")" \
  "$(box_frame 80 "'#3AA0E4'" white)" "$(tick 80 "'#3AA0E4'")" \
  "$(box_frame 96 "'#B8BFCA'" "'#F4F7FB'")" "$(tick 96 "'#B8BFCA'")" \
  "$(box_frame 112 "'#B8BFCA'" "'#F4F7FB'")" "$(square 112 "'#B8BFCA'")"

# The range list's remove button: four 16 x 16 frames (normal, hot, pushed, disabled) of a cross.
cross() { # x offset, colour
  echo "-fill none -stroke $2 -strokewidth 2 -draw \"line $(( $1 + 4 )),4 $(( $1 + 11 )),11\" -draw \"line $(( $1 + 11 )),4 $(( $1 + 4 )),11\""
}
eval png 64x16 button/btnRemove.png "$(cross 0 "'#8A94A6'")" "$(cross 16 "'#E5484D'")" "$(cross 32 "'#B0353A'")" \
  "$(cross 48 "'#B8BFCA'")"
