#pragma once

#include <future>
#include <vector>

#include "gtk/base/glib_ptr.hpp"

typedef struct _GdkPixbuf GdkPixbuf;

namespace pelto {

struct Context;

// The window icon at every size the program carries: each window offers the whole list
// (_NET_WM_ICON on X11) and the desktop draws the size it needs.
using WindowIcons = std::vector<GObjectPtr<GdkPixbuf>>;

// The pictures are read on a worker while the display opens and the engine starts, which take far
// longer; the context's pictures are the program's own, in memory for the whole run.
std::future<WindowIcons> decode_window_icons(const Context& context);
// Before the first window is made.
void set_default_window_icons(const WindowIcons& icons);

}  // namespace pelto
