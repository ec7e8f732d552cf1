#!/usr/bin/env bash
# Builds the Debian package from this source tree and prints the path of the .deb it made.
#   ./scripts/build-deb.sh [--no-package] [-B <build folder>] [<cmake option>...]
# The build folder is build-deb unless given; cmake options (for example -DQUENLO_START_URL=...) pass to
# the configure step. Compiler flags are Debian's (dpkg-buildflags), as a distribution's build uses.
# --no-package builds as the package is built and stops before packing (the test command's build,
# which the package test then packs).
set -euo pipefail
cd "$(dirname "$0")/.."
package=yes
if [ "${1:-}" = "--no-package" ]; then
  package=no
  shift
fi
build_dir=build-deb
if [ "${1:-}" = "-B" ]; then
  build_dir=$2
  shift 2
fi

./scripts/setup-debian.sh --with-package-tools

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# CMake reads no CPPFLAGS (where _FORTIFY_SOURCE is): hand them over with the compiler flags.
CPPFLAGS=$(dpkg-buildflags --get CPPFLAGS)
CFLAGS="$(dpkg-buildflags --get CFLAGS) $CPPFLAGS"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $CPPFLAGS"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CFLAGS CXXFLAGS LDFLAGS

# Build type None: the flags above decide optimisation and debug information, none are added.
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr -DQUENLO_BUILD_TESTS=OFF \
  -DQUENLO_PACKAGE_BUILD=ON "$@"
cmake --build "$build_dir" -j"$(nproc)"
[ "$package" = yes ] || exit 0
rm -f "$build_dir"/quenlo_*.deb
(cd "$build_dir" && cpack -G DEB)
realpath "$build_dir"/quenlo_*.deb
