#pragma once

#include <string>
#include <vector>

namespace pelto {

// The spell-checking languages ("en_US", "de") for the user's locale, from its language names in
// order of preference (GLib's list: "de_DE.UTF-8", "de_DE", "de.UTF-8", "de", "C"): encodings and
// modifiers dropped, "C" and "POSIX" left out, each language once.
std::vector<std::string> spelling_languages(const std::vector<std::string>& language_names);

}  // namespace pelto
