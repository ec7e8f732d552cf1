/*
 * Joins the identifier to three user folders; an empty one yields a relative path.
 */
#include "core/desktop/user_folders.hpp"

namespace pelto {

AppFolders app_folders(const UserFolders& user, std::string_view identifier) {
  const std::filesystem::path name(identifier);
  return {user.config / name, user.data / name, user.cache / name};
}

}  // namespace pelto
