#include "utils/translations.hpp"

#include <libintl.h>

#include <filesystem>
#include <system_error>

namespace quenlo {

std::string built_or_installed(const char* installed, const char* built_program, const char* built) {
  namespace fs = std::filesystem;
  std::error_code error;
  // The kernel's link names the executable itself, whatever path or symbolic link started it.
  const fs::path running = fs::read_symlink("/proc/self/exe", error);
  if (error) return installed;
  const fs::path program = fs::weakly_canonical(built_program, error);
  if (error || running != program) return installed;
  return built;
}

// The catalogues' name, which the build gives: <locale_dir>/<language>/LC_MESSAGES/<name>.mo.
constexpr const char* translation_domain = QUENLO_TRANSLATION_DOMAIN;

void use_translations(const char* locale_dir) {
  bindtextdomain(translation_domain, locale_dir);
  // Widgets and the engine's pages take UTF-8 whatever the locale's own character set.
  bind_textdomain_codeset(translation_domain, "UTF-8");
  textdomain(translation_domain);
}

}  // namespace quenlo
