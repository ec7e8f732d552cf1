/*
 * Works out where the application's own folders and downloads go, and finds what on disk would
 * stop those folders from being used. check_app_folders hands each folder to folder_obstacle,
 * which asks kind_of about one longer leading part of the path at a time; path_kind answers from
 * the real disk. Nothing here creates a folder.
 */
#include "core/desktop/user_folders.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "core/error.hpp"

namespace pelto {
namespace {

namespace fs = std::filesystem;

std::string quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

}  // namespace

AppFolders app_folders(const UserFolders& user, std::string_view identifier) {
  const std::filesystem::path name(identifier);
  return {user.config / name, user.data / name, user.cache / name};
}

std::string downloads_folder(const UserFolders& user) {
  if (!user.downloads.empty()) return user.downloads;
  // With an empty home this is the relative path "Downloads".
  return (fs::path(user.home) / "Downloads").string();
}

PathKind path_kind(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return PathKind::unreachable;
    // stat reports ENOENT for a link with an absent target too; lstat does not follow the last
    // link, so it succeeds there.
    return ::lstat(path.c_str(), &st) == 0 ? PathKind::broken_link : PathKind::missing;
  }
  if (S_ISDIR(st.st_mode)) return PathKind::folder;
  return S_ISREG(st.st_mode) ? PathKind::file : PathKind::other;
}

std::optional<std::string> folder_obstacle(const fs::path& folder, const PathKindOf& kind_of) {
  fs::path part;
  for (const auto& name : folder.lexically_normal()) {
    if (name.empty()) continue;  // the end of "/a/b/"
    part /= name;
    switch (kind_of(part)) {
      case PathKind::folder:
        continue;
      case PathKind::missing:
        // Nothing can exist below a missing part, so the walk ends: if /home/ada is a folder
        // without .config, /home/ada/.config/app has no obstacle.
        return std::nullopt;
      case PathKind::file:
        return quoted(part) + " is a file, not a folder";
      case PathKind::other:
        return quoted(part) + " is not a folder";
      case PathKind::broken_link:
        return quoted(part) + " is a symbolic link to nothing";
      case PathKind::unreachable:
        return quoted(part) + " cannot be looked at";
    }
  }
  return std::nullopt;
}

void check_app_folders(const AppFolders& folders, const PathKindOf& kind_of) {
  // The first blocked folder throws, so this order decides which one is named.
  const std::pair<const char*, const fs::path*> checked[] = {
      {"data", &folders.data}, {"cache", &folders.cache}, {"config", &folders.config}};
  for (const auto& [kind, folder] : checked) {
    if (const auto obstacle = folder_obstacle(*folder, kind_of))
      throw Error("the " + std::string(kind) + " folder " + quoted(*folder) + " cannot be used: " + *obstacle);
  }
}

}  // namespace pelto
