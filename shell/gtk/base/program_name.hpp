#pragma once

#include <glib.h>

#include <string_view>

namespace pelto {

// How the words people read name the program: as it named itself at start, from its configured
// product name.
inline std::string_view program_name() {
  const char* name = g_get_application_name();
  return name ? name : "";
}

}  // namespace pelto
