#!/usr/bin/env bash
# Installs what the build and the tests need, builds with warnings as errors, runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-debian.sh --with-tests
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENLO_WARNINGS_AS_ERRORS=ON
cmake --build build-test -j"$(nproc)"
ctest --test-dir build-test --output-on-failure --timeout 900 "$@"
