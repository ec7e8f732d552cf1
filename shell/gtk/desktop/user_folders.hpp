#pragma once

#include "core/desktop/user_folders.hpp"

namespace pelto {

// The user's folders as GLib reports them for this session (XDG base and user directories).
UserFolders read_user_folders();

}  // namespace pelto
