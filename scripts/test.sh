#!/usr/bin/env bash
# Installs what the build and the tests need, builds with warnings as errors, runs every test; then
# the same tests on a build with the address and undefined-behaviour sanitizers, and each fuzz target
# for 20 seconds. Arguments go to ctest of the first build and run only what they select there.
# Each stage's time is printed as it ends, and all of them at the end.
# The first build is made as the Debian package is built, for the end-to-end tests' fixture site, so
# that the package test packs it instead of compiling the program again.
set -euo pipefail
cd "$(dirname "$0")/.."

stage_times=()
# stage <name> <command>...: runs the command and notes how long it took.
stage() {
  local name=$1 started=$SECONDS
  shift
  "$@"
  stage_times+=("$(printf '%-22s %5d s' "$name" $((SECONDS - started)))")
  echo "stage: ${stage_times[-1]}"
}
summary() {
  echo "stage times:"
  printf '  %s\n' "${stage_times[@]}"
}
trap summary EXIT

stage setup ./scripts/setup-debian.sh --with-tests
fixture_port=28731
stage build ./scripts/build-deb.sh --no-package -B build-test -DQUENLO_BUILD_TESTS=ON -DQUENLO_WARNINGS_AS_ERRORS=ON \
  -DQUENLO_E2E_PORT="$fixture_port" "-DQUENLO_START_URL=http://127.0.0.1:$fixture_port/#/"
# End-to-end modules run side by side, each with its own display, buses and network: one for each core, up
# to four. The unit tests, a second's work together, share those turns.
jobs=$(nproc)
[ "$jobs" -le 4 ] || jobs=4
stage tests ctest --test-dir build-test --output-on-failure --timeout 900 -j"$jobs" "$@"
[ "$#" -eq 0 ] || exit 0
stage sanitizer-pass ./scripts/test-sanitized.sh
stage fuzz-smoke-run ./tests/fuzz/run.sh 20
