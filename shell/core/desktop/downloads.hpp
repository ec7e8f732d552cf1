#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pelto {

// The longest file name the Downloads folder gets, in bytes; most file systems allow 255, and
// room is left for " (999)" and the partial file's suffix.
inline constexpr std::size_t kMaxDownloadNameBytes = 200;
// What a download is called while it is still arriving.
inline constexpr std::string_view kPartialSuffix = ".part";

// A file name that is safe to create in the Downloads folder, from the name the server or the
// page suggested (either may be hostile): only the last path component, no control characters or
// ill-formed UTF-8, no leading dots or spaces (no hidden files, no "." or ".."), no trailing dots
// or spaces, at most kMaxDownloadNameBytes bytes with the extension kept. "download" when
// nothing is left.
std::string safe_download_name(std::string_view suggested);

// The `attempt`th name to try for `name` when earlier ones exist: "name.ext", then "name (1).ext",
// "name (2).ext", ... A leading-dot-free `name` from safe_download_name is expected.
std::string numbered_download_name(std::string_view name, unsigned attempt);

}  // namespace pelto
