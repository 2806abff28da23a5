#!/usr/bin/env bash
# Builds Kelvane with its tests and runs every one of them.
#   scripts/test.sh             the release build in build/, then the page's
#                               build in build-web/: the core's tests under
#                               node and the page's in headless Chromium
#   scripts/test.sh --sanitize  the desktop tests under ASan and UBSan in build-dev/
# Each folder is configured by its preset alone, as scripts/run.sh does.
set -euo pipefail
cd "$(dirname "$0")/.."

preset=default
[ "${1:-}" = "--sanitize" ] && preset=dev

if [ "$preset" = default ]; then
  bash scripts/install-deps.sh web browser
else
  bash scripts/install-deps.sh
fi

cmake --preset "$preset"
cmake --build --preset "$preset"
ctest --preset "$preset" --timeout 600

[ "$preset" = default ] || exit 0
cmake --preset web
cmake --build --preset web
ctest --preset web --timeout 600
