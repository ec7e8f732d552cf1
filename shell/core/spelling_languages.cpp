/*
 * Reduces the locale's names to distinct dictionary tags in their given order, and turns to the
 * installed dictionaries only when nothing is left.
 */
#include "core/spelling_languages.hpp"

#include <algorithm>
#include <string_view>

namespace pelto {
namespace {

bool is_english(std::string_view tag) { return tag == "en" || tag.starts_with("en_"); }

// en_US first, then the other English dictionaries, then the rest; by name within each.
std::string preferred_dictionary(std::vector<std::string> installed) {
  // From "de_DE", "en_GB" and "en_AU" the ranks are 2, 1 and 1, and the name then picks "en_AU".
  const auto rank = [](const std::string& tag) { return tag == "en_US" ? 0 : is_english(tag) ? 1 : 2; };
  std::erase(installed, std::string{});
  const auto best = std::min_element(installed.begin(), installed.end(), [&](const auto& a, const auto& b) {
    return rank(a) != rank(b) ? rank(a) < rank(b) : a < b;
  });
  return best == installed.end() ? std::string{} : *best;
}

}  // namespace

std::vector<std::string> spelling_languages(
    const std::vector<std::string>& language_names,
    const std::function<std::vector<std::string>()>& installed_dictionaries) {
  std::vector<std::string> languages;
  for (const auto& name : language_names) {
    // "de_DE.UTF-8" is cut at index 5 to "de_DE"; a name without either mark is kept whole.
    const std::string language = name.substr(0, name.find_first_of(".@"));
    if (language.empty() || language == "C" || language == "POSIX") continue;
    if (std::find(languages.begin(), languages.end(), language) == languages.end())
      languages.push_back(language);
  }
  if (languages.empty()) {
    // With no dictionary installed the result stays empty.
    if (auto fallback = preferred_dictionary(installed_dictionaries()); !fallback.empty())
      languages.push_back(std::move(fallback));
  }
  return languages;
}

}  // namespace pelto
