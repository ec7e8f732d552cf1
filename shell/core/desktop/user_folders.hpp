#pragma once

#include <filesystem>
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

}  // namespace pelto
