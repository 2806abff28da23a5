#!/usr/bin/env bash
# Builds Kelvane and starts it; arguments go to the program (kelvane [FILE]).
# Shares build/ with scripts/test.sh, configured the same way, so neither
# undoes the other's configuration.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target kelvane
exec ./build/app/kelvane "$@"
