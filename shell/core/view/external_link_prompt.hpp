#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pelto {

// Where a navigation to a URL may go.
enum class LinkDestination {
  view,       // a scheme the engine shows or runs itself, or one of the program's own: the
              // navigation rules of the view decide
  other_app,  // an address for one of the user's own programs: asked about when the user clicked it
  nowhere,    // any other scheme: refused without a word, like the user's files
};

// Where a navigation to `url` goes. Only a short list of schemes is handed to other programs,
// those that carry an address of a person or a place for the user's own apps: "mailto:" (mail),
// "tel:" (a call), "sms:" (a text message) and "geo:" (a place on a map). Every other scheme
// with a desktop handler ("ssh:", "smb:", a game store's, a chat program's) would let a page
// start a program that acts on what the page wrote, so none is offered. `local_scheme` is the
// program's own.
LinkDestination link_destination(std::string_view url, std::string_view local_scheme);

// `url` cut to at most `limit` characters for a prompt, ending in "…" when cut; never in the
// middle of a character.
std::string address_for_prompt(std::string_view url, std::size_t limit = 120);

}  // namespace pelto
