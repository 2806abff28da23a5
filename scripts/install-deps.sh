#!/usr/bin/env bash
# Installs the Debian 12 packages Kelvane builds, runs and tests with, when any
# is missing: directly as root, otherwise through sudo.
#   scripts/install-deps.sh [web] [browser]
#     web      also the WebAssembly compiler, for the page (scripts/web.sh)
#     browser  also headless Chromium and Selenium, for the page's tests
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev nlohmann-json3-dev
  clang libclang-rt-14-dev
  fonts-crosextra-carlito fonts-vlgothic
  xvfb xdotool x11-utils imagemagick
  desktop-file-utils appstream dpkg-dev file
  strace
)
for group in "$@"; do
  case "$group" in
    web) packages+=(emscripten) ;;
    browser) packages+=(chromium chromium-driver python3-selenium) ;;
    *) echo "install-deps.sh: unknown group '$group' (web, browser)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
