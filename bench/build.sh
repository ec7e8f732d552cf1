# shellcheck shell=sh
# Sourced by the benchmarks: builds the program for the fixture site on 127.0.0.1:$port in
# $build_dir (its own build folder, no tests) and the bare window beside it. Sets $url.
: "${source_dir:?}" "${build_dir:?}" "${port:?}"
url="http://127.0.0.1:$port/bench.html"

cmake -S "$source_dir" -B "$build_dir" -DQUENLO_BUILD_TESTS=OFF \
  -DQUENLO_START_URL="$url" >/dev/null
cmake --build "$build_dir" --target quenlo -j2 >/dev/null

mkdir -p "$build_dir/bench"
# shellcheck disable=SC2046  # pkg-config prints several flags on purpose
cc -O2 -Wall -Wextra -o "$build_dir/bench/bare_window" "$source_dir/bench/bare_window.c" \
  $(pkg-config --cflags --libs webkit2gtk-4.1)
