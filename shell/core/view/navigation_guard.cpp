#include "core/view/navigation_guard.hpp"

#include <string>

#include "core/ascii.hpp"
#include "core/scheme_names.hpp"

namespace pelto {
namespace {

// The scheme of an absolute URL in lower case; "" when there is none.
std::string scheme_of(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || !ascii::is_url_scheme(url.substr(0, colon))) return {};
  std::string scheme;
  for (char c : url.substr(0, colon)) scheme += ascii::to_lower(c);
  return scheme;
}

}  // namespace

bool navigation_allowed(std::string_view target, NavigationSource source, std::string_view initiator,
                        std::string_view local_scheme) {
  const std::string scheme = scheme_of(target);
  if (scheme == kBridgeScheme || scheme == kFileScheme) return false;
  if (scheme != local_scheme) return true;
  return source != NavigationSource::page || scheme_of(initiator) == local_scheme;
}

}  // namespace pelto
