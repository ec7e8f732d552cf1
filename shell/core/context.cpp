/*
 * Renders a version as text: 1, 2, 3 with pre-release "rc" and build "7" gives "1.2.3-rc+7".
 */
#include "core/context.hpp"

namespace pelto {

std::string SemanticVersion::to_string() const {
  std::string text = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre_release.empty()) text += "-" + pre_release;
  if (!build_metadata.empty()) text += "+" + build_metadata;
  return text;
}

}  // namespace pelto
