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
  libcli11-dev nlohmann-json3-dev libpng-dev
  clang libclang-rt-14-dev
  fonts-crosextra-carlito fonts-vlgothic
  xvfb x11-xkb-utils xdotool x11-utils imagemagick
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

# One question to dpkg for every package; apt runs only when one is missing.
declare -A installed=()
while IFS=$'\t' read -r name status; do
  [ "$status" = "install ok installed" ] && installed[$name]=1
done < <(dpkg-query -W -f='${Package}\t${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
