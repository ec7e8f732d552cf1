#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a while, starting from its seed corpus in
# tests/fuzz/corpus/<target>. The targets run side by side, one for each core, each for the whole time
# given. A target that crashes, leaks, trips a sanitizer or breaks a property fails the run; the input
# that did it is kept in <build>/fuzz-findings.
# Usage: tests/fuzz/run.sh [seconds per target, default 20] [build folder, default build-fuzz]
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-20}
build=${2:-build-fuzz}

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENLO_BUILD_FUZZERS=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzzers

findings="$build/fuzz-findings"
mkdir -p "$findings"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs one target; its exit status lands in <work>/<target>.status, its output in <work>/<target>.log.
fuzz() {
  local target=$1 status=0
  # New inputs go to the first folder, a scratch one: the seeds in the repository stay as they are.
  mkdir -p "$work/$target"
  local corpora=("$work/$target")
  [ -d "tests/fuzz/corpus/$target" ] && corpora+=("tests/fuzz/corpus/$target")
  "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/$target-" "${corpora[@]}" >"$work/$target.log" 2>&1 || status=$?
  echo "$status" >"$work/$target.status"
}

targets=()
for source in tests/fuzz/fuzz_*.cpp; do
  target=$(basename "$source" .cpp)
  targets+=("${target#fuzz_}")
done
cores=$(nproc)
started=$SECONDS
for target in "${targets[@]}"; do
  # A core for each target: the next starts when one ends.
  while [ "$(jobs -pr | wc -l)" -ge "$cores" ]; do
    wait -n || true
  done
  fuzz "$target" &
done
wait

passed=0
failed=0
for target in "${targets[@]}"; do
  log="$work/$target.log"
  if [ "$(cat "$work/$target.status" 2>/dev/null || echo missing)" = 0 ]; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz_$target: ${runs:-?} executions in ${seconds} s, nothing found"
    passed=$((passed + 1))
  else
    echo "fuzz_$target: FAILED; the input is in $findings" >&2
    tail -n 60 "$log" >&2
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed, ${#targets[@]} targets on $cores cores in $((SECONDS - started)) s"
[ "$failed" -eq 0 ]
