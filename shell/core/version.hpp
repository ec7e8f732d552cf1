#pragma once

#include <string_view>

namespace pelto {

// The shell's own version, reported to pages apart from the program's.
inline constexpr std::string_view shell_version = "0.9.0";

}  // namespace pelto
