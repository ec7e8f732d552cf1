#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pelto {

// The user's folders as the platform reports them; empty when it has none of that kind.
struct UserFolders {
  std::string home;
  std::string temp;
  std::string config;
  std::string data;
  std::string cache;
  std::string runtime;
  std::string desktop;
  std::string documents;
  std::string downloads;
  std::string music;
  std::string pictures;
  std::string videos;
  std::string public_share;
  std::string templates;
};

// The application's own folders, each named by its identifier inside the user's folder of that kind.
struct AppFolders {
  std::filesystem::path config;  // settings that follow the user: the window state store
  std::filesystem::path data;    // the web engine's persistent profile
  std::filesystem::path cache;   // the web engine's cache
};

AppFolders app_folders(const UserFolders& user, std::string_view identifier);

// Where downloads are saved: the user's Downloads folder, or "Downloads" in the home folder for a
// session that names none.
std::string downloads_folder(const UserFolders& user);

// What a path names on disk, symbolic links followed.
enum class PathKind {
  missing,      // nothing there yet: it can be made
  folder,
  file,         // a regular file
  other,        // a device, a socket, a pipe
  broken_link,  // a symbolic link to nothing
  unreachable,  // cannot be looked at (no permission to search a folder above it, say)
};
using PathKindOf = std::function<PathKind(const std::filesystem::path&)>;

// Looks the path up on disk.
PathKind path_kind(const std::filesystem::path& path);

// Why `folder` can neither be used nor made, naming the first part of its path in the way
// ("\"/home/ada/.local\" is a file, not a folder"); nullopt when each part of it that exists is a
// folder, so the rest can be made. The parts are looked at from the root down.
std::optional<std::string> folder_obstacle(const std::filesystem::path& folder, const PathKindOf& kind_of);

// Checks the application's folders before anything is kept there: the web engine's sandbox cannot
// start its page process when a folder it shares with it (the user's data, cache or config
// folder, or one inside it) is a file, and the engine then ends the process without a word. Throws
// pelto::Error naming the folder and why.
void check_app_folders(const AppFolders& folders, const PathKindOf& kind_of = path_kind);

}  // namespace pelto
