#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the program needs.
# The one place where the project's system packages are named.
set -euo pipefail

build_packages=(
  build-essential cmake pkg-config
  libwebkit2gtk-4.1-dev libgtk-3-dev libglib2.0-dev bubblewrap xdg-dbus-proxy
  nlohmann-json3-dev libbrotli-dev libgtest-dev
)
test_packages=(
  xvfb openbox xdotool x11-utils wmctrl dbus dbus-x11
  python3 desktop-file-utils appstream binutils-mingw-w64-x86-64
  imagemagick
  clang libclang-rt-dev llvm
)

want=("${build_packages[@]}")
[ "${1:-}" = "--with-tests" ] && want+=("${test_packages[@]}")

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
