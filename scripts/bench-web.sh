#!/usr/bin/env bash
# The page's benchmark in headless Chromium (bench/web_bench.py): the bytes
# the page loads against its 400 KB, and an open of a 1 MiB ROM against the
# page's own read of the file, both from one run. Builds in build-web/.
# Arguments go to the benchmark (for example --repetitions 50).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh web browser

cmake --preset web >/dev/null
cmake --build --preset web --target kelvane_page make_trade_rom
# The python3 with Selenium that the page's tests were configured with.
python=$(sed -n 's/^KELVANE_PYTHON:FILEPATH=//p' build-web/CMakeCache.txt)
"${python:-python3}" bench/web_bench.py --site build-web/site \
  --make-rom build-web/tests/web/make_trade_rom.js "$@"
