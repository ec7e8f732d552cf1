#include <string>

#include "lib.hpp"
#include "utils/translations.hpp"

int main() {
  const std::string locale_dir =
      quenlo::catalogue_folder(QUENLO_LOCALE_DIR, QUENLO_BUILT_PROGRAM, QUENLO_BUILD_LOCALE_DIR);
  quenlo::run(locale_dir.c_str());
}
