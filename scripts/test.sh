#!/usr/bin/env bash
# Installs what the build and the tests need, builds with warnings as errors, runs every test; then
# the same tests on a build with the address and undefined-behaviour sanitizers, and each fuzz target
# for 20 seconds. Arguments go to ctest of the first build and run only what they select there.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-debian.sh --with-tests
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENLO_WARNINGS_AS_ERRORS=ON
cmake --build build-test -j"$(nproc)"
ctest --test-dir build-test --output-on-failure --timeout 900 "$@"
[ "$#" -eq 0 ] || exit 0
./scripts/test-sanitized.sh
./tests/fuzz/run.sh 20
