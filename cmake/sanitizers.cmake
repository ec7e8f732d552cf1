# Address and undefined-behaviour sanitizers for every target of this build, stopping at the first
# report so that no finding scrolls by unnoticed. scripts/test-sanitized.sh runs the tests on it.
option(QUENLO_SANITIZE "Build with the address and undefined-behaviour sanitizers" OFF)
# The shell's build names no program: it reads this.
set(PELTO_SANITIZED ${QUENLO_SANITIZE})
if(QUENLO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
