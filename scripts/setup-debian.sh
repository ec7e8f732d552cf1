#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the program needs.
# The one place where the project's system packages are named.
#   --with-package-tools  also what building the .deb needs
#   --with-tests          also what building the .deb and running every test need
#   --with-bench          also what the side-by-side benchmarks compare the program with: Chromium
#                         (bench/soak.sh and the scripts beside it); may be given after --with-tests
#   --with-asset-tools    also what remaking the checked-in icons and test clips needs
#                         (packaging/make-icons.sh, tests/e2e/site/media/make-media.sh)
#   --runtime-depends     installs nothing; prints the packages the program needs at run time that no
#                         library link shows, as a Depends list for the .deb
#   --runtime-recommends  installs nothing; prints the packages that sites' media and text need, as a
#                         Recommends list for the .deb
set -euo pipefail

# The web process sandbox of WebKitGTK runs these two programs.
runtime_packages=(bubblewrap xdg-dbus-proxy)
# Spelling dictionaries for text fields (the engine checks with them; more languages may be added).
runtime_packages+=(hunspell-en-us)
# What the engine needs to play what sites serve, and to draw emoji and Chinese, Japanese and Korean
# text. Recommended, not required: a minimal install (--no-install-recommends) runs without them.
#   gstreamer1.0-plugins-good  MP4 and WebM containers, VP8/VP9 video, MP3 audio (the engine depends on it)
#   gstreamer1.0-libav         H.264 video, AAC and MP3 audio (FFmpeg's decoders, preferred when present)
#   gstreamer1.0-plugins-bad   H.264 (OpenH264) and AAC (FAAD) decoders of its own, the H.264 and VP9
#                              parsers, hardware decoding (VA-API)
recommended_packages=(gstreamer1.0-plugins-good gstreamer1.0-libav gstreamer1.0-plugins-bad
                      fonts-noto-color-emoji fonts-noto-cjk)
build_packages=(
  build-essential cmake pkg-config
  libwebkit2gtk-4.1-dev libgtk-3-dev libglib2.0-dev libenchant-2-dev "${runtime_packages[@]}"
  nlohmann-json3-dev libbrotli-dev libgtest-dev libicu-dev
  gettext
)
# dpkg-shlibdeps computes the library dependencies; CPack finds the programs to hand it with file.
package_packages=(dpkg-dev file)
# iproute2: each end-to-end module brings up loopback and its routes in a network namespace of its own.
test_packages=(
  xvfb openbox xdotool x11-utils wmctrl dbus dbus-x11 iproute2 xclip
  python3 desktop-file-utils appstream binutils-mingw-w64-x86-64
  imagemagick lintian
  python3-dbusmock python3-pyatspi at-spi2-core libglib2.0-bin
  locales
  gnome-shell xwayland gjs xinput python3-gi
  clang libclang-rt-dev llvm
  "${recommended_packages[@]}"
)
# The peer on another engine in the benchmarks (its app mode); no build or test runs it, CI leaves it out.
bench_packages=(chromium)
# Renderers and encoders of the checked-in icons and test clips; the build and the tests never run them.
asset_packages=(librsvg2-bin icnsutils python3 ffmpeg)

want=("${build_packages[@]}")
for option in "$@"; do
  [ "$option" = --with-bench ] && want+=("${bench_packages[@]}")
done
case "${1:-}" in
  --runtime-depends)
    (IFS=,; printf '%s\n' "${runtime_packages[*]}" | sed 's/,/, /g')
    exit 0 ;;
  --runtime-recommends)
    (IFS=,; printf '%s\n' "${recommended_packages[*]}" | sed 's/,/, /g')
    exit 0 ;;
  --with-asset-tools) want+=("${asset_packages[@]}") ;;
  --with-package-tools) want+=("${package_packages[@]}") ;;
  --with-tests) want+=("${package_packages[@]}" "${test_packages[@]}") ;;
esac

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
