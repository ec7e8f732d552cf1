#pragma once

// The program's own URL schemes.
namespace pelto {

// The local pages, and the origin they are served at.
inline constexpr const char* kLocalScheme = "quenlo";
inline constexpr const char* kLocalOrigin = "quenlo://localhost";
// Page calls to native commands; never a document.
inline constexpr const char* kBridgeScheme = "ipc";
// Files of the user's machine; every request is refused.
inline constexpr const char* kFileScheme = "asset";

}  // namespace pelto
