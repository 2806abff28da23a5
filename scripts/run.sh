#!/usr/bin/env bash
# Builds Kelvane and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default -DBUILD_TESTING=OFF >/dev/null
cmake --build --preset default --target kelvane
exec ./build/app/kelvane
