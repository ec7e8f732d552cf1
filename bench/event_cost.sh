#!/bin/sh
# Builds the event-cost benchmark with optimizations and runs it; arguments go to the benchmark
# (--events=N, --burst-ms=N). QUENLO_BENCH_BUILD_DIR picks the build folder.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUENLO_BENCH_BUILD_DIR:-"$root/build-bench"}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUENLO_BUILD_BENCH=ON -DQUENLO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target quenlo_bench_event_cost -j"$(nproc)"
exec "$build/bench/quenlo_bench_event_cost" "$@"
