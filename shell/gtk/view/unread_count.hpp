#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/view/unread_count.hpp"
#include "gtk/base/glib_ptr.hpp"

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace pelto {

// Publishes the unread count that the page shows in its title ("(3) Inbox") on the desktop's
// launcher, through the launcher-entry signal that docks and task bars read for the desktop
// entry, hidden at 0; and asks for attention when the count rises while the window is in the
// background. The window's own title is left alone. A title that changes quickly sends at most one
// update per LauncherCountPacer::spacing, and its last count always. Only the site's own pages set
// the count (launcher_count); and only the count goes to the desktop, never the title. A badge the
// site sets (navigator.setAppBadge, from the main view or a popup of the site) takes the title's
// place on the launcher until the site clears it (launcher_shows), through the same pacing.
class UnreadCount {
 public:
  // `site_address` is the start address, `local_scheme` that of the program's own pages.
  UnreadCount(WebKitWebView* view, std::string desktop_entry, std::string site_address, std::string local_scheme);
  ~UnreadCount();
  UnreadCount(const UnreadCount&) = delete;
  UnreadCount& operator=(const UnreadCount&) = delete;

  // The site's badge; nullopt clears it, and the title's count shows again.
  void set_badge(std::optional<AppBadge> badge);

 private:
  void on_title_changed();
  void read_title();
  void carry_out(const LauncherCountPacer::Step& step);
  void show();
  void publish(const LauncherShows& shows);
  void mark_window(bool urgent);

  WebKitWebView* view_;
  // The window marked as asking for attention, until it has the focus again.
  GObjectPtr<GtkWidget> marked_;
  std::string app_uri_;
  std::string object_path_;
  std::string site_address_;
  std::string local_scheme_;
  // The title is read once the engine's changes of one moment are all in (see on_title_changed).
  unsigned title_read_ = 0;
  std::uint32_t count_ = 0;  // the title's
  std::optional<AppBadge> badge_;
  LauncherShows shown_;  // what the launcher was last told to show, or will be once paced
  LauncherCountPacer pacer_;
  unsigned wake_ = 0;
  GObjectPtr<GDBusConnection> bus_;
  bool bus_tried_ = false;
};

}  // namespace pelto
