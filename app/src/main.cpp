/*
 * Enters run, which never returns, with the build's catalogue folder.
 */
#include "lib.hpp"

int main() { quenlo::run(QUENLO_LOCALE_DIR); }
