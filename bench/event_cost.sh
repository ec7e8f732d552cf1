#!/bin/sh
# Builds the event-cost benchmark with optimizations and runs it; arguments go to the benchmark
# (--events=N, --burst-ms=N). QUENLO_BENCH_BUILD_DIR picks the build folder; the default is
# its own, so that its Release build type does not carry over to the start-up benchmark's folder.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUENLO_BENCH_BUILD_DIR:-"$root/build-bench-release"}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUENLO_BUILD_BENCH=ON -DQUENLO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target quenlo_bench_event_cost -j"$(nproc)"
exec "$build/bench/quenlo_bench_event_cost" "$@"
