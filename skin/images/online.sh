# The online dialogs' pictures.

# The fill of progress bars, stretched over the bar: the primary colour.
png 8x8 control/progress_fore.png -fill '#1E8FD6' -draw "rectangle 0,0 7,7"
