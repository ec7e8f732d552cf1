#!/usr/bin/env bash
# Installs what the build and the tests need, builds with warnings as errors, runs every test; then
# the same tests on a build with the address and undefined-behaviour sanitizers, and each fuzz target
# for 20 seconds. Arguments go to ctest of the first build and run only what they select there.
# Each stage's time is printed as it ends, and all of them at the end.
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
stage configure cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENLO_WARNINGS_AS_ERRORS=ON
stage build cmake --build build-test -j"$(nproc)"
stage tests ctest --test-dir build-test --output-on-failure --timeout 900 "$@"
[ "$#" -eq 0 ] || exit 0
stage sanitizer-pass ./scripts/test-sanitized.sh
stage fuzz-smoke-run ./tests/fuzz/run.sh 20
