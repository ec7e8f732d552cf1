#pragma once

#include <string>
#include <string_view>

// The program's own URL schemes.
namespace pelto {

// The local pages are served at "<local scheme>://localhost", the scheme being the program's own
// (its configuration names it).
inline std::string local_origin(std::string_view local_scheme) { return std::string(local_scheme) + "://localhost"; }

// Page calls to native commands; never a document.
inline constexpr const char* kBridgeScheme = "ipc";
// Files of the user's machine; every request is refused.
inline constexpr const char* kFileScheme = "asset";

}  // namespace pelto
