#pragma once

#include <filesystem>
#include <string_view>

namespace pelto {

// Showing a file or folder selected in its parent folder.
struct RevealTarget {
  std::filesystem::path item;    // absolute, with links, "." and ".." resolved
  std::filesystem::path folder;  // the folder that holds it
};

// Resolves `path` (relative paths against the working folder). Throws pelto::Error with the
// system's text when it cannot be resolved, for example because it does not exist, and with
// "Path doesn't have a parent: <resolved path>" for the root folder.
RevealTarget reveal_target(const std::filesystem::path& path);

// Whether a failed ShowItems call, by its D-Bus error name, means that no file manager answers it
// on the bus, so that opening the folder is the way left. A file manager that answered and failed
// is not bypassed: opening the folder as well could show it twice.
bool file_manager_unavailable(std::string_view dbus_error_name);

}  // namespace pelto
