# The filter trees' pictures, 16 x 16 each, as 24-bit bitmaps for the program's resources (the tree
# views' image lists take white as their mask colour): the type tree's seven (all types and the six
# categories), the folder tree's drive and folder, the date tree's clock, and the check-box states
# (48 x 16: a blank image, an empty box, a ticked box). They go beside the images, not into them:
# the archive does not carry them.
trees="$out/../trees"
mkdir -p "$trees"
bmp() { # size, output name, drawing arguments...
  local size="$1" file="$2"; shift 2
  convert -size "$size" xc:white "$@" -strip -type TrueColor "BMP3:$trees/$file"
}
primary='#1E8FD6'
bmp 16x16 type_all.bmp -fill none -stroke "$primary" -strokewidth 1 \
  -draw 'rectangle 2,2 7,7' -draw 'rectangle 9,2 14,7' -draw 'rectangle 2,9 7,14' -draw 'rectangle 9,9 14,14'
bmp 16x16 type_picture.bmp -fill none -stroke '#2DB84D' -draw 'rectangle 1,3 14,13' \
  -fill '#2DB84D' -draw 'polygon 3,12 7,7 10,10 12,8 13,12' -draw 'circle 11,6 12,6'
bmp 16x16 type_audio.bmp -fill '#9B59B6' -stroke '#9B59B6' -draw 'line 6,3 6,12' -draw 'line 6,3 13,2' \
  -draw 'line 13,2 13,11' -draw 'ellipse 4,12 2,2 0,360' -draw 'ellipse 11,11 2,2 0,360'
bmp 16x16 type_document.bmp -fill '#FFFFFE' -stroke "$primary" -draw 'polygon 3,1 10,1 13,4 13,14 3,14' \
  -draw 'line 5,6 11,6' -draw 'line 5,9 11,9' -draw 'line 5,12 9,12'
bmp 16x16 type_video.bmp -fill '#F5A623' -stroke '#F5A623' -draw 'rectangle 1,4 10,12' \
  -draw 'polygon 11,7 15,4 15,12 11,9'
bmp 16x16 type_email.bmp -fill '#FFFFFE' -stroke '#E5484D' -draw 'rectangle 1,3 14,12' \
  -fill none -draw 'polyline 1,3 8,9 14,3'
bmp 16x16 type_other.bmp -fill '#FFFFFE' -stroke '#8A94A6' -draw 'polygon 3,1 10,1 13,4 13,14 3,14' \
  -draw 'polyline 10,1 10,4 13,4'
bmp 16x16 tree_drive.bmp -fill '#E6EBF1' -stroke '#5B6575' -draw 'rectangle 1,5 14,11' \
  -fill '#2DB84D' -stroke '#2DB84D' -draw 'rectangle 11,8 12,9'
bmp 16x16 tree_folder.bmp -fill '#F5C451' -stroke '#D99A1E' -draw 'polygon 1,3 6,3 8,5 14,5 14,13 1,13'
bmp 16x16 tree_clock.bmp -fill '#FFFFFE' -stroke "$primary" -draw 'circle 7,8 7,2' \
  -draw 'line 7,8 7,4' -draw 'line 7,8 10,10'
bmp 48x16 tree_states.bmp -fill '#FFFFFE' -stroke '#8A94A6' -draw 'rectangle 18,2 29,13' \
  -draw 'rectangle 34,2 45,13' -fill none -stroke "$primary" -strokewidth 2 -draw 'polyline 36,8 39,11 44,4'
