#!/bin/sh
# Makes the display fixtures with ImageMagick: a GIF of three 4 x 3 frames (red, green, blue,
# 20 ms apart), a GIF whose second colour (blue) is transparent, and an optimised animation whose
# first frame is white and whose second draws one red pixel with a colour table of its own.
set -e
cd "$(dirname "$0")"
convert -size 4x3 -delay 2 xc:red xc:lime xc:blue -loop 0 frames.gif
convert -size 4x3 xc:red -fill blue -draw "point 1,1" -transparent blue transparent.gif
convert -size 4x3 -delay 2 xc:white \( +clone -fill red -draw "point 1,1" \) -layers OptimizeFrame grey-first.gif
