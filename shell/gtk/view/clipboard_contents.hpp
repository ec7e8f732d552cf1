#pragma once

#include <functional>
#include <optional>
#include <string>

#include "gtk/base/glib_ptr.hpp"

namespace pelto {

// The clipboard's picture, taken as choose_clipboard_picture says: `done` gets its type and bytes,
// or "" and none when the clipboard holds no picture, or one that is too large or unreadable.
// Called once, later, from the main loop.
using PictureRead = std::function<void(const std::string& type, GBytesPtr bytes)>;
void read_clipboard_picture(bool png_only, PictureRead done);

// The clipboard's text and, when `picture` is set, its picture as PNG, for a page's clipboard read.
using ContentsRead = std::function<void(std::optional<std::string> text, GBytesPtr png)>;
void read_clipboard_contents(bool picture, ContentsRead done);

}  // namespace pelto
