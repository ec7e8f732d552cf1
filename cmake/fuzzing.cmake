# A build of the portable rules and their libFuzzer targets only: -DQUENLO_BUILD_FUZZERS=ON with
# clang as the compiler. Everything is instrumented for coverage and checked by the address and
# undefined-behaviour sanitizers; tests/fuzz/run.sh runs the targets.
option(QUENLO_BUILD_FUZZERS "Build only shell/core and its fuzz targets (needs clang)" OFF)
if(QUENLO_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QUENLO_BUILD_FUZZERS needs clang: configure with CC=clang CXX=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
