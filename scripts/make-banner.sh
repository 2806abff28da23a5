#!/usr/bin/env bash
# Draws the main window's banner, assets/banner.png (431 x 96), with
# ImageMagick: a dusk-blue band, the two trade arrows of the program's icon
# and the program's name. Run it again after changing the drawing.
set -euo pipefail
cd "$(dirname "$0")/.."

convert -size 431x96 gradient:'#1d3f6e-#3f78b5' \
  -fill '#ffffff20' -draw 'circle 380,20 380,110' \
  -fill '#ffffff14' -draw 'circle 330,96 330,150' \
  -stroke none \
  -fill '#e0483e' -draw 'rectangle 22,30 62,40' -draw 'polygon 62,24 76,35 62,46' \
  -fill '#f2f5fa' -draw 'rectangle 36,56 76,66' -draw 'polygon 36,50 22,61 36,72' \
  -font Carlito-Bold -pointsize 38 -fill white -annotate +96+50 'Kelvane' \
  -font Carlito -pointsize 16 -fill '#dbe7f5' -annotate +98+74 'In-game trade editor' \
  -strip PNG24:assets/banner.png
