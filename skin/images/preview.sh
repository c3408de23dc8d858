# The preview's pictures: a damaged file (its page 4) and a file type it cannot show (page 1).

svg "$here/images/preview/broken_file.svg" 128x128 mask/Broken_file.png
svg "$here/images/preview/not_supported.svg" 48x48 mask/not_supported.png
