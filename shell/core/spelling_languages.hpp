#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pelto {

// The spell-checking languages ("en_US", "de") for the user's locale, from its language names in
// order of preference (GLib's list: "de_DE.UTF-8", "de_DE", "de.UTF-8", "de", "C"): encodings and
// modifiers dropped, "C" and "POSIX" left out, each language once.
//
// A locale that names no language (C, C.UTF-8, POSIX: common on minimal and server installs) gets
// one of the installed dictionaries instead, so that text fields are still checked: "en_US", else
// another English one, else the first installed, by name. `installed_dictionaries` (tags such as
// "en_GB") is only asked then: looking them up costs the start-up milliseconds.
std::vector<std::string> spelling_languages(
    const std::vector<std::string>& language_names,
    const std::function<std::vector<std::string>()>& installed_dictionaries);

}  // namespace pelto
