#!/usr/bin/env bash
# Draws assets/about.png, the about window's 93 x 118 picture: the cartridge
# of the application icon with its two trade arrows, on a soft blue card.
# Needs ImageMagick; the picture is committed, so building does not.
set -euo pipefail
cd "$(dirname "$0")"

/usr/bin/convert -size 93x118 gradient:'#f3f7fc'-'#c8d8ee' \
  -fill '#f6f3ea' -stroke '#24467f' -strokewidth 3 \
  -draw 'polygon 14,9 66,9 79,22 79,108 14,108' \
  -fill '#d9d3c0' -stroke none -draw 'polygon 66,9 66,22 79,22' \
  -fill '#79aa55' -stroke '#4c7533' -strokewidth 2 -draw 'rectangle 23,19 62,48' \
  -fill '#a8cc8c' -stroke none -draw 'rectangle 27,23 45,27' -draw 'rectangle 27,31 55,34' \
  -fill '#d2382f' -draw 'rectangle 23,62 55,68' -draw 'polygon 53,56 69,65 53,74' \
  -fill '#2e63b8' -draw 'rectangle 38,86 70,92' -draw 'polygon 40,80 24,89 40,98' \
  -stroke '#8a8470' -strokewidth 1 -draw 'line 24,101 30,101' -draw 'line 34,101 40,101' \
  -draw 'line 44,101 50,101' -draw 'line 54,101 60,101' -draw 'line 64,101 70,101' \
  -depth 8 -strip -define png:exclude-chunks=date,time \
  about.png
