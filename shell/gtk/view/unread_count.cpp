/*
 * Merges two sources of a count, the page's title and the badge the site sets, into one launcher
 * state and sends it over the session bus. A title change is read in an idle callback, a badge
 * comes in directly, and both end in show(), which compares the new state with the last one, marks
 * or unmarks the window and hands the state to the pacer. The pacer's step goes to carry_out(),
 * which publishes, sets a timer to ask the pacer again, or does both. Idle callback, timer and
 * signal handlers hold a bare pointer to the object, so its destructor takes them all back.
 */
#include "gtk/view/unread_count.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include "core/view/unread_count.hpp"
#include "gtk/base/glib_ptr.hpp"
#include "gtk/view/origin_bar.hpp"

namespace pelto {
namespace {

// An object path of the program's own: the entry's name with what a path element cannot hold
// replaced.
std::string launcher_entry_path(const std::string& desktop_entry) {
  // "my-app.beta" ends as "my_app_beta". The ASCII test ignores the locale, so each byte of an
  // accented letter becomes an underscore too.
  std::string path = "/com/canonical/unity/launcherentry/";
  for (char c : desktop_entry) path += g_ascii_isalnum(c) ? c : '_';
  return path;
}

}  // namespace

// The entry's name goes into both the application address and the object path, so it is copied,
// not moved. The view is kept without a reference and must outlive this object.
UnreadCount::UnreadCount(WebKitWebView* view, std::string desktop_entry, std::string site_address,
                         std::string local_scheme)
    : view_(view),
      app_uri_("application://" + desktop_entry + ".desktop"),
      object_path_(launcher_entry_path(desktop_entry)),
      site_address_(std::move(site_address)),
      local_scheme_(std::move(local_scheme)) {
  g_signal_connect(view_, "notify::title",
                   G_CALLBACK(+[](WebKitWebView*, GParamSpec*, UnreadCount* self) { self->on_title_changed(); }), this);
}

UnreadCount::~UnreadCount() {
  // Each callback sets its id to 0 as it runs, so a nonzero id here names a source that is still
  // pending; GLib complains about removing one that is gone.
  if (wake_) g_source_remove(wake_);
  if (title_read_) g_source_remove(title_read_);
  g_signal_handlers_disconnect_by_data(view_, this);
  if (marked_) g_signal_handlers_disconnect_by_data(marked_.get(), this);
}

// Unmarking works on the window that was marked, not on the one the view is in now, since the view
// may have moved in between.
void UnreadCount::mark_window(bool urgent) {
  if (!urgent) {
    if (!marked_) return;
    g_signal_handlers_disconnect_by_data(marked_.get(), this);
    gtk_window_set_urgency_hint(GTK_WINDOW(marked_.get()), FALSE);
    marked_ = {};
    return;
  }
  GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view_));
  // A view outside a window has a toplevel that is no window, and an active window already has the
  // user's attention.
  if (!GTK_IS_WINDOW(window) || gtk_window_is_active(GTK_WINDOW(window))) return;
  if (marked_.get() != window) {
    // Takes the mark and the focus handler off the former window first, so that at most one window
    // is ever marked.
    mark_window(false);
    marked_ = GObjectPtr<GtkWidget>::ref(window);
    g_signal_connect_swapped(window, "focus-in-event", G_CALLBACK(+[](UnreadCount* self) {
                               self->mark_window(false);
                               // FALSE lets the window go on handling its focus event.
                               return FALSE;
                             }),
                             this);
  }
  gtk_window_set_urgency_hint(GTK_WINDOW(window), TRUE);
}

void UnreadCount::on_title_changed() {
  // A new page's address and its emptied title change together, in an order of the engine's; read
  // at once, the emptied title would still be taken for the site page's as the view leaves it.
  if (title_read_) return;
  title_read_ = g_idle_add(+[](gpointer data) -> gboolean {
                             auto* self = static_cast<UnreadCount*>(data);
                             // Cleared before the read, so a title change from here on queues a
                             // read of its own.
                             self->title_read_ = 0;
                             self->read_title();
                             return G_SOURCE_REMOVE;
                           },
                           this);
}

void UnreadCount::read_title() {
  const char* uri = webkit_web_view_get_uri(view_);
  const char* title = webkit_web_view_get_title(view_);
  // The origin bar's reading of the public-suffix data: both take a page for the site's alike.
  const auto found = launcher_count(uri ? uri : "", title ? title : "", site_address_, local_scheme_, base_domain);
  // No answer is not the same as 0: the last count then stands.
  if (!found) return;
  if (*found == count_) return;
  // Kept up to date even while a badge covers it, so that clearing the badge shows the title's
  // latest count.
  count_ = *found;
  show();
}

void UnreadCount::set_badge(std::optional<AppBadge> badge) {
  badge_ = badge;
  show();
}

void UnreadCount::show() {
  const LauncherShows shows = launcher_shows(badge_, count_);
  if (shows == shown_) return;
  // Has to compare before shown_ is overwritten. From 3 to 5 marks the window; from 5 to 2 leaves
  // the mark as it was; a state that becomes visible marks it whatever its number.
  if (shows.count > shown_.count || (shows.visible && !shown_.visible)) mark_window(true);
  if (!shows.visible) mark_window(false);
  shown_ = shows;
  carry_out(pacer_.changed(shows, std::chrono::steady_clock::now()));
}

void UnreadCount::carry_out(const LauncherCountPacer::Step& step) {
  if (step.publish) publish(*step.publish);
  if (!step.wake_at) return;
  // Rounded up, since a wait of 1.4 ms cut to 1 ms would wake before the pacer's time. A time
  // already past gives a negative wait, which as an unsigned number would become a very long one,
  // hence the floor of 0.
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*step.wake_at - std::chrono::steady_clock::now());
  wake_ = g_timeout_add(static_cast<guint>(std::max<std::chrono::milliseconds::rep>(wait.count(), 0)),
                        +[](gpointer data) -> gboolean {
                          auto* self = static_cast<UnreadCount*>(data);
                          self->wake_ = 0;
                          // The pacer's answer may name another wake time, which sets the next
                          // timer.
                          self->carry_out(self->pacer_.woke(std::chrono::steady_clock::now()));
                          return G_SOURCE_REMOVE;
                        },
                        this);
}

void UnreadCount::publish(const LauncherShows& shows) {
  // The bus is looked for once, at the first publish. If that fails, bus_ stays null and later
  // updates are dropped without another blocking attempt.
  if (!bus_tried_) {
    bus_tried_ = true;
    bus_ = GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  }
  if (!bus_) return;
  GVariantBuilder properties;
  // g_variant_new below ends the builder and takes its contents, so it needs no clearing.
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&properties, "{sv}", "count", g_variant_new_int64(shows.count));
  g_variant_builder_add(&properties, "{sv}", "count-visible", g_variant_new_boolean(shows.visible));
  // A broadcast: the launcher listens for it on any object path.
  g_dbus_connection_emit_signal(bus_.get(), nullptr, object_path_.c_str(),
                                "com.canonical.Unity.LauncherEntry", "Update",
                                g_variant_new("(sa{sv})", app_uri_.c_str(), &properties), nullptr);
}

}  // namespace pelto
