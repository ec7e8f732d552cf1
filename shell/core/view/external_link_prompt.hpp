#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pelto {

// Whether a navigation to `url` is one for another program of the desktop ("mailto:", "tel:",
// a chat or a maps link): any scheme the engine does not show itself, except the program's own
// (`local_scheme`, the command and file schemes) and the user's files ("file:"), which no page
// may hand out.
bool offered_to_other_apps(std::string_view url, std::string_view local_scheme);

// `url` cut to at most `limit` characters for a prompt, ending in "…" when cut; never in the
// middle of a character.
std::string address_for_prompt(std::string_view url, std::size_t limit = 120);

}  // namespace pelto
