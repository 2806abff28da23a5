#!/usr/bin/env bash
# Takes docs/game-preview.png: the Game Preview window beside a synthetic ROM
# that holds the game's tables (names, pictures, font and the trader's words,
# none of them the game's own), on a private Xvfb display. Builds what it
# needs first.
#   scripts/screenshot-preview.sh [RELEASE [OUTPUT]]   RELEASE: a release of
#   the facts such as "en red 1.0" (see tests/data/releases.tsv)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/install-deps.sh
cmake --preset default -DBUILD_TESTING=ON >/dev/null
cmake --build --preset default --target kelvane make_trade_rom

source tests/e2e/x-session.sh
x_start
release=${1:-en red 1.0}
output=${2:-docs/game-preview.png}
./build/tests/e2e/make_trade_rom "$x_workdir/trades.gb" "$release" --game-data

x_open_rom "$root/build/app/kelvane" trades.gb
x_focus "$x_main"
xdotool key F5
preview=$(x_window '^Game Preview$')
# Let the window paint its pictures and texts, then take it.
sleep 0.5
mkdir -p "$(dirname "$output")"
import -window "$preview" "$output"
echo "Wrote $output"
