#!/usr/bin/env bash
# Builds the page (the core compiled to WebAssembly, with the HTML, CSS and
# JavaScript) into build-web/site/ and serves it on http://127.0.0.1:8080/.
#   scripts/web.sh           build, then serve until interrupted
#   scripts/web.sh --build   only build (for CI and for publishing site/)
set -euo pipefail
cd "$(dirname "$0")/.."

serve=yes
case "${1:-}" in
  "") ;;
  --build) serve=no ;;
  *) echo "usage: scripts/web.sh [--build]" >&2; exit 2 ;;
esac

bash scripts/install-deps.sh web

cmake --preset web >/dev/null
cmake --build --preset web --target kelvane_page

[ "$serve" = yes ] || exit 0
echo "Kelvane: http://127.0.0.1:8080/ (Ctrl+C stops it)"
exec python3 -m http.server 8080 --bind 127.0.0.1 --directory build-web/site
