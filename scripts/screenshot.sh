#!/usr/bin/env bash
# Takes docs/screenshot.png: the main window with a synthetic Red ROM loaded,
# on a private Xvfb display. Builds what it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/install-deps.sh
cmake --preset default -DBUILD_TESTING=ON >/dev/null
cmake --build --preset default --target kelvane make_trade_rom

source tests/e2e/x-session.sh
x_start
./build/tests/e2e/make_trade_rom "$x_workdir/trades.gb" R

x_open_rom "$root/build/app/kelvane" trades.gb
main=$x_main
# Let the window repaint after the dialog closed, then take it.
sleep 0.5
mkdir -p docs
import -window "$main" docs/screenshot.png
echo "Wrote docs/screenshot.png"
