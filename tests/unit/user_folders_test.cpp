#include "core/desktop/user_folders.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "core/error.hpp"

namespace {

namespace fs = std::filesystem;
using pelto::PathKind;

// A disk of a few paths; what it does not list is missing.
pelto::PathKindOf disk(std::map<std::string, PathKind> paths) {
  return [paths = std::move(paths)](const fs::path& path) {
    const auto found = paths.find(path.string());
    return found == paths.end() ? PathKind::missing : found->second;
  };
}

TEST(UserFolders, DownloadsGoToTheSessionsDownloadsFolderElseOneInTheHomeFolder) {
  struct Case {
    std::string downloads, home, expected;
  } cases[] = {
      {"/home/ada/Téléchargements", "/home/ada", "/home/ada/Téléchargements"},
      {"/data/incoming", "/home/ada", "/data/incoming"},
      {"", "/home/ada", "/home/ada/Downloads"},
      {"", "/home/ada/", "/home/ada/Downloads"},
  };
  for (const auto& c : cases) {
    pelto::UserFolders user;
    user.downloads = c.downloads;
    user.home = c.home;
    EXPECT_EQ(pelto::downloads_folder(user), c.expected) << c.downloads << " | " << c.home;
  }
}

TEST(UserFolders, AFolderIsInTheWayOnlyOfWhatAPartOfItsPathIsNoFolder) {
  const auto home = disk({{"/", PathKind::folder},
                          {"/home", PathKind::folder},
                          {"/home/ada", PathKind::folder},
                          {"/home/ada/.local", PathKind::folder},
                          {"/home/ada/.local/share", PathKind::folder},
                          {"/home/ada/data", PathKind::file},
                          {"/home/ada/pipe", PathKind::other},
                          {"/home/ada/gone", PathKind::broken_link},
                          {"/home/ada/locked", PathKind::unreachable},
                          {"/home/ada/.local/share/app", PathKind::file}});
  const struct {
    const char* folder;
    std::optional<std::string> obstacle;
  } cases[] = {
      // Folders, or folders that can be made.
      {"/home/ada/.local/share", std::nullopt},
      {"/home/ada/.local/share/", std::nullopt},
      {"/home/ada/.local/share/other", std::nullopt},
      {"/home/ada/new/deeper/app", std::nullopt},
      {"/home/ada/.local/./share/../share/other", std::nullopt},
      // The folder itself, or a folder above it, is something else.
      {"/home/ada/.local/share/app", "\"/home/ada/.local/share/app\" is a file, not a folder"},
      {"/home/ada/data", "\"/home/ada/data\" is a file, not a folder"},
      {"/home/ada/data/app", "\"/home/ada/data\" is a file, not a folder"},
      {"/home/ada/data/deeper/app", "\"/home/ada/data\" is a file, not a folder"},
      {"/home/ada/pipe/app", "\"/home/ada/pipe\" is not a folder"},
      {"/home/ada/gone/app", "\"/home/ada/gone\" is a symbolic link to nothing"},
      {"/home/ada/locked/app", "\"/home/ada/locked\" cannot be looked at"},
  };
  for (const auto& c : cases) EXPECT_EQ(pelto::folder_obstacle(c.folder, home), c.obstacle) << c.folder;
}

TEST(UserFolders, TheCheckNamesTheFolderAndWhyAndLooksAtEveryOne) {
  const pelto::AppFolders folders{.config = "/c/app", .data = "/d/app", .cache = "/k/app"};
  const struct {
    const char* blocked;
    const char* message;  // nullptr: the check passes
  } cases[] = {
      {"/nothing", nullptr},
      {"/d", "the data folder \"/d/app\" cannot be used: \"/d\" is a file, not a folder"},
      {"/k/app", "the cache folder \"/k/app\" cannot be used: \"/k/app\" is a file, not a folder"},
      {"/c", "the config folder \"/c/app\" cannot be used: \"/c\" is a file, not a folder"},
  };
  for (const auto& c : cases) {
    // Every user folder is there, and one part of a path is a file.
    std::map<std::string, PathKind> paths = {
        {"/", PathKind::folder}, {"/c", PathKind::folder}, {"/d", PathKind::folder}, {"/k", PathKind::folder}};
    paths[c.blocked] = PathKind::file;
    const auto kind_of = disk(paths);
    if (!c.message) {
      EXPECT_NO_THROW(pelto::check_app_folders(folders, kind_of));
      continue;
    }
    try {
      pelto::check_app_folders(folders, kind_of);
      ADD_FAILURE() << "no error for " << c.blocked;
    } catch (const pelto::Error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(UserFolders, TheDiskIsReadWithLinksFollowed) {
  std::string pattern = (fs::temp_directory_path() / "user_folders_test.XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  std::ofstream(dir / "file") << "x";
  fs::create_directory(dir / "folder");
  fs::create_symlink(dir / "folder", dir / "to-folder");
  fs::create_symlink(dir / "file", dir / "to-file");
  fs::create_symlink(dir / "nowhere", dir / "to-nothing");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = (dir / "socket").string();
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  EXPECT_EQ(pelto::path_kind(dir / "folder"), PathKind::folder);
  EXPECT_EQ(pelto::path_kind(dir / "to-folder"), PathKind::folder);
  EXPECT_EQ(pelto::path_kind(dir / "file"), PathKind::file);
  EXPECT_EQ(pelto::path_kind(dir / "to-file"), PathKind::file);
  EXPECT_EQ(pelto::path_kind(dir / "to-nothing"), PathKind::broken_link);
  EXPECT_EQ(pelto::path_kind(dir / "socket"), PathKind::other);
  EXPECT_EQ(pelto::path_kind(dir / "missing"), PathKind::missing);
  // Below a file: not there, and nothing can be made there.
  EXPECT_EQ(pelto::path_kind(dir / "file" / "app"), PathKind::unreachable);
  EXPECT_EQ(pelto::folder_obstacle(dir / "file" / "app", pelto::path_kind),
            "\"" + (dir / "file").string() + "\" is a file, not a folder");
  EXPECT_EQ(pelto::folder_obstacle(dir / "to-folder" / "app", pelto::path_kind), std::nullopt);
  ::close(sock);
  fs::remove_all(dir);
}

}  // namespace
