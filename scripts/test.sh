#!/usr/bin/env bash
# Builds Kelvane with its tests and runs every one of them.
#   scripts/test.sh             the release build in build/
#   scripts/test.sh --sanitize  the same tests under ASan and UBSan in build-dev/
# Each folder is configured by its preset alone, as scripts/run.sh does.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

preset=default
[ "${1:-}" = "--sanitize" ] && preset=dev

cmake --preset "$preset"
cmake --build --preset "$preset"
ctest --preset "$preset" --timeout 600
