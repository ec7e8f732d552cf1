#pragma once

#include <optional>

namespace pelto {

// The settings portal's "color-scheme": 1 prefers dark, 2 prefers light; 0 (no preference) and
// values a later portal may add say nothing, and the toolkit's own theme decides.
std::optional<bool> prefers_dark(unsigned portal_color_scheme);

}  // namespace pelto
