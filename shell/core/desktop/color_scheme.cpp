/*
 * Turns the portal's number into a three-way answer: dark, light or undecided.
 */
#include "core/desktop/color_scheme.hpp"

namespace pelto {

std::optional<bool> prefers_dark(unsigned portal_color_scheme) {
  if (portal_color_scheme == 1) return true;
  if (portal_color_scheme == 2) return false;
  return std::nullopt;
}

}  // namespace pelto
