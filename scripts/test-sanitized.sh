#!/usr/bin/env bash
# Builds with the address and undefined-behaviour sanitizers and runs the unit and end-to-end tests
# on that build. Every report is written to a file under <build>/sanitizer-reports, and the run
# fails when any was written, also when the test that caused it passed. GCC's runtime writes an
# undefined-behaviour report to standard error whatever log_path says: a unit test stops with it
# and fails, and the end-to-end harness keeps each program's standard error, which counts here
# when it holds a report.
# Leaks are looked for in the unit tests only: in the real program GTK, GLib and the web engine keep
# memory on purpose until the process ends, and a report would point into their code, not ours.
# Arguments are handed to the CMake configure step (for example -DQUENLO_E2E_PORT=...).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-sanitize
# Warnings are errors in the normal build. Not here: the instrumentation misleads GCC's flow
# analysis into false maybe-uninitialized warnings in the standard library's <regex>.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENLO_SANITIZE=ON -DQUENLO_WARNINGS_AS_ERRORS=OFF "$@"
started=$SECONDS
cmake --build "$build" -j"$(nproc)"
echo "sanitizer build: $((SECONDS - started)) s"

reports="$PWD/$build/sanitizer-reports"
stderr_dir="$PWD/$build/e2e-stderr"
rm -rf "$reports" "$stderr_dir"
mkdir -p "$reports" "$stderr_dir"
common="print_stacktrace=1:log_path=$reports"
status=0
# End-to-end modules side by side, as the test command runs them: one for each core, up to four.
e2e_jobs=$(nproc)
[ "$e2e_jobs" -le 4 ] || e2e_jobs=4
started=$SECONDS
ASAN_OPTIONS="detect_leaks=1:log_path=$reports/unit" UBSAN_OPTIONS="$common/unit" \
  ctest --test-dir "$build" -L unit -j"$(nproc)" --output-on-failure --timeout 900 || status=1
echo "sanitizer unit tests: $((SECONDS - started)) s"
started=$SECONDS
ASAN_OPTIONS="detect_leaks=0:log_path=$reports/e2e" UBSAN_OPTIONS="$common/e2e" \
  QUENLO_E2E_STDERR_DIR="$stderr_dir" \
  ctest --test-dir "$build" -L e2e -j"$e2e_jobs" --output-on-failure --timeout 900 || status=1
echo "sanitizer end-to-end tests: $((SECONDS - started)) s"
{ grep -l -E "runtime error:|Sanitizer" "$stderr_dir"/* 2>/dev/null || true; } | xargs -r mv -t "$reports"

if [ -n "$(ls -A "$reports")" ]; then
  echo "sanitizer reports:" >&2
  for report in "$reports"/*; do
    echo "== $report" >&2
    cat "$report" >&2
  done
  status=1
fi
[ "$status" -eq 0 ] && echo "sanitizers: no report"
exit "$status"
