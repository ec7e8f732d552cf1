#include "gtk/desktop/user_folders.hpp"

#include <glib.h>

namespace pelto {
namespace {

std::string text(const char* value) { return value ? value : ""; }

}  // namespace

UserFolders read_user_folders() {
  UserFolders f;
  f.home = text(g_get_home_dir());
  f.temp = text(g_get_tmp_dir());
  f.config = text(g_get_user_config_dir());
  f.data = text(g_get_user_data_dir());
  f.cache = text(g_get_user_cache_dir());
  // GLib answers the cache folder when the session has no runtime folder: that would be a wrong answer.
  f.runtime = text(g_getenv("XDG_RUNTIME_DIR"));
  f.desktop = text(g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP));
  f.documents = text(g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS));
  f.downloads = text(g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD));
  f.music = text(g_get_user_special_dir(G_USER_DIRECTORY_MUSIC));
  f.pictures = text(g_get_user_special_dir(G_USER_DIRECTORY_PICTURES));
  f.videos = text(g_get_user_special_dir(G_USER_DIRECTORY_VIDEOS));
  f.public_share = text(g_get_user_special_dir(G_USER_DIRECTORY_PUBLIC_SHARE));
  f.templates = text(g_get_user_special_dir(G_USER_DIRECTORY_TEMPLATES));
  return f;
}

}  // namespace pelto
