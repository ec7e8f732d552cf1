/*
 * Cuts the scheme or the origin out of a URL by searching for its delimiters. Both results are in
 * lower case, so they can be compared as plain strings, and an empty result means there is none.
 */
#include "core/url_origin.hpp"

#include <algorithm>

#include "core/ascii.hpp"

namespace pelto {

std::string url_origin(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0 || url.substr(colon + 1, 2) != "//") return {};
  const std::string_view scheme = url.substr(0, colon);
  if (!ascii::is_url_scheme(scheme)) return {};

  std::string_view authority = url.substr(colon + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  if (authority.empty()) return {};

  std::string origin = std::string(scheme) + "://" + std::string(authority);
  std::transform(origin.begin(), origin.end(), origin.begin(), ascii::to_lower);
  return origin;
}

std::string url_scheme(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || !ascii::is_url_scheme(url.substr(0, colon))) return {};
  std::string scheme;
  for (char c : url.substr(0, colon)) scheme += ascii::to_lower(c);
  return scheme;
}

}  // namespace pelto
