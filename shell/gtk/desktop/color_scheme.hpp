#pragma once

#include "gtk/base/glib_ptr.hpp"

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GCancellable GCancellable;

namespace pelto {

// Follows the desktop's light or dark preference from the settings portal, where one runs, by
// setting GTK's dark-theme preference: the program's own bars and the page's
// prefers-color-scheme (the engine reads that setting) follow it, also on a change. Without a
// portal, GTK's own theme setting stands.
class ColorScheme {
 public:
  ColorScheme();
  ~ColorScheme();
  ColorScheme(const ColorScheme&) = delete;
  ColorScheme& operator=(const ColorScheme&) = delete;

 private:
  void apply(unsigned portal_value);

  GObjectPtr<GCancellable> cancellable_;
  GObjectPtr<GDBusConnection> bus_;
  unsigned subscription_ = 0;
  bool gtk_default_ = false;  // GTK's own preference, for "no preference"
};

}  // namespace pelto
