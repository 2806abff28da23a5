#!/usr/bin/env bash
# Takes docs/screenshot.png: the main window with a synthetic Red ROM loaded,
# on a private Xvfb display. Builds what it needs first.
#   scripts/screenshot.sh [ROM [OUTPUT]]   ROM: R, B, Y or a release of the
#   facts such as "de yellow 1.0" (see tests/data/releases.tsv)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/install-deps.sh
cmake --preset default -DBUILD_TESTING=ON >/dev/null
cmake --build --preset default --target kelvane make_trade_rom

source tests/e2e/x-session.sh
x_start
rom=${1:-R}
output=${2:-docs/screenshot.png}
./build/tests/e2e/make_trade_rom "$x_workdir/trades.gb" "$rom"

x_open_rom "$root/build/app/kelvane" trades.gb
main=$x_main
# Let the window repaint after the dialog closed, then take it.
sleep 0.5
mkdir -p "$(dirname "$output")"
import -window "$main" "$output"
echo "Wrote $output"
