/*
 * Decides from URL schemes alone whether a navigation may proceed.
 */
#include "core/view/navigation_guard.hpp"

#include <string>

#include "core/scheme_names.hpp"
#include "core/url_origin.hpp"

namespace pelto {

bool navigation_allowed(std::string_view target, NavigationSource source, std::string_view initiator,
                        std::string_view local_scheme) {
  const std::string scheme = url_scheme(target);
  // Comes before `source` is looked at, so program and history loads are refused here too.
  if (scheme == kBridgeScheme || scheme == kFileScheme) return false;
  if (scheme != local_scheme) return true;
  return source != NavigationSource::page || url_scheme(initiator) == local_scheme;
}

}  // namespace pelto
