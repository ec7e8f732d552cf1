#include "utils/translations.hpp"

#include <libintl.h>

namespace quenlo {

// The catalogues' name, which the build gives: <locale_dir>/<language>/LC_MESSAGES/<name>.mo.
constexpr const char* translation_domain = QUENLO_TRANSLATION_DOMAIN;

void use_translations(const char* locale_dir) {
  bindtextdomain(translation_domain, locale_dir);
  // Widgets and the engine's pages take UTF-8 whatever the locale's own character set.
  bind_textdomain_codeset(translation_domain, "UTF-8");
  textdomain(translation_domain);
}

}  // namespace quenlo
