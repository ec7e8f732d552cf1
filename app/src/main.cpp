/*
 * Chooses the catalogue and page-process folders, built or installed, by the running executable,
 * then hands both to run.
 */
#include <string>

#include "lib.hpp"
#include "utils/translations.hpp"

int main() {
  const std::string locale_dir =
      quenlo::built_or_installed(QUENLO_LOCALE_DIR, QUENLO_BUILT_PROGRAM, QUENLO_BUILD_LOCALE_DIR);
  const std::string page_process_dir =
      quenlo::built_or_installed(QUENLO_PAGE_PROCESS_DIR, QUENLO_BUILT_PROGRAM, QUENLO_PAGE_PROCESS_BUILD_DIR);
  quenlo::run(locale_dir.c_str(), page_process_dir);
}
