#include "core/view/external_link_prompt.hpp"

#include <array>
#include <algorithm>

#include "core/ascii.hpp"
#include "core/scheme_names.hpp"
#include "core/utf8.hpp"

namespace pelto {

LinkDestination link_destination(std::string_view url, std::string_view local_scheme) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || !ascii::is_url_scheme(url.substr(0, colon))) return LinkDestination::view;
  std::string scheme;
  for (char c : url.substr(0, colon)) scheme += ascii::to_lower(c);
  // What the engine shows or runs itself ("file:" it refuses itself to remote pages), and the
  // program's own schemes, which the navigation rules guard.
  static constexpr std::array<std::string_view, 10> kShown = {
      "http", "https", "about", "data", "blob", "javascript", "file", "ws", "wss", "resource"};
  if (std::find(kShown.begin(), kShown.end(), scheme) != kShown.end()) return LinkDestination::view;
  if (scheme == local_scheme || scheme == kBridgeScheme || scheme == kFileScheme) return LinkDestination::view;
  // "callto:" is left out: the numbers it carries have "tel:", and what else it carries is a
  // name on one calling service, for that service's program.
  static constexpr std::array<std::string_view, 4> kOffered = {"mailto", "tel", "sms", "geo"};
  if (std::find(kOffered.begin(), kOffered.end(), scheme) != kOffered.end()) return LinkDestination::other_app;
  return LinkDestination::nowhere;
}

std::string address_for_prompt(std::string_view url, std::size_t limit) {
  std::string shown;
  std::size_t characters = 0, at = 0;
  while (at < url.size()) {
    const utf8::Step step = utf8::next(url, at);
    if (++characters >= limit && at + step.length < url.size()) return shown + "…";
    // Bytes that are no character are not shown as if they were one.
    shown += step.valid ? std::string(url.substr(at, step.length)) : "\xEF\xBF\xBD";
    at += step.length;
  }
  return shown;
}

}  // namespace pelto
