#!/usr/bin/env bash
# Takes docs/page-game-view.png: the page's section "The trade as the game
# shows it", in headless Chromium, with a synthetic ROM holding the game's
# names, pictures and words. Builds what it needs first.
#   scripts/screenshot-page.sh [RELEASE [OUTPUT]]   RELEASE: a release of the
#   facts such as "de yellow 1.0" (see tests/data/releases.tsv)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh web browser
cmake --preset web >/dev/null
cmake --build --preset web --target kelvane_page make_trade_rom
python="$(sed -n 's/^KELVANE_PYTHON:[A-Z]*=//p' build-web/CMakeCache.txt)"
exec "${python:-python3}" tests/web/screenshot_page.py --site build-web/site \
  --make-rom build-web/tests/web/make_trade_rom.js \
  --release "${1:-en red 1.0}" --output "${2:-docs/page-game-view.png}"
