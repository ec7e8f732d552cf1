#pragma once

namespace pelto {

struct Context;

// The window icon at every size the program carries, decoded once at start: each window offers the
// whole list (_NET_WM_ICON on X11) and the desktop draws the size it needs.
void set_default_window_icons(const Context& context);

}  // namespace pelto
