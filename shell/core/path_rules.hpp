#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/desktop/user_folders.hpp"

// Path arithmetic on "/"-separated strings for pages. Nothing here touches the file system.
namespace pelto::paths {

bool is_absolute(std::string_view path);

// Drops empty and "." parts and resolves ".." against the part before it; ".." above the root
// is dropped, ".." at the start of a relative path kept. Keeps one trailing "/"; "" becomes ".".
std::string normalize(std::string_view path);

// The non-empty parts joined with "/", normalized; "." when every part is empty.
std::string join(std::span<const std::string> parts);

// The absolute path that `parts` name when taken from right to left until one is absolute,
// the rest resolved against `working_directory`. No trailing "/" except for the root.
std::string resolve(std::span<const std::string> parts, std::string_view working_directory);

// Everything before the last part: "." when there is none, "/" for a part under the root.
std::string dirname(std::string_view path);

// The last part, trailing "/" ignored; `suffix` is dropped from its end unless it is the whole part.
std::string basename(std::string_view path, std::string_view suffix = {});

// The last part's text from its last "." on; "" when it has no "." past its first character.
std::string extname(std::string_view path);

// The folder a directory name stands for: "AppConfig", "AppData", "AppLocalData", "AppCache" and
// "AppLog" are the application's own folders named by `identifier`; "Home", "Temp", "Config", "Data",
// "LocalData", "Cache", "Runtime", "Desktop", "Document", "Download", "Audio", "Picture", "Video",
// "Public" and "Template" are the user's. Throws pelto::Error for an unknown name or a folder the
// user does not have.
std::string resolve_directory(std::string_view name, const UserFolders& folders, std::string_view identifier);

// `relative` inside that folder. Throws pelto::Error when `relative` is absolute or climbs out of
// the folder, so a page cannot aim a name at some other place.
std::string resolve_in_directory(std::string_view name, std::string_view relative, const UserFolders& folders,
                                 std::string_view identifier);

}  // namespace pelto::paths
