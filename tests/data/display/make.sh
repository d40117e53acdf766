#!/bin/sh
# Makes the display fixtures with ImageMagick: a GIF of three 4 x 3 frames (red, green, blue,
# 20 ms apart), and a GIF whose second colour (blue) is transparent.
set -e
cd "$(dirname "$0")"
convert -size 4x3 -delay 2 xc:red xc:lime xc:blue -loop 0 frames.gif
convert -size 4x3 xc:red -fill blue -draw "point 1,1" -transparent blue transparent.gif
