/*
 * Follows the unread count in the page's title and shows it outside the window. A title change
 * yields a count; if it differs from the last one, the window's urgency hint is adjusted and the
 * count is broadcast on the session bus for the launcher. Focusing the window clears the hint but
 * not the count.
 */
#include "gtk/unread_count.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "core/title_count.hpp"
#include "gtk/glib_ptr.hpp"

namespace pelto {

UnreadCount::UnreadCount(WebKitWebView* view, GtkWindow* window, std::string desktop_entry)
    : view_(view), window_(window), app_uri_("application://" + desktop_entry + ".desktop") {
  g_signal_connect(view_, "notify::title",
                   G_CALLBACK(+[](WebKitWebView*, GParamSpec*, UnreadCount* self) { self->on_title_changed(); }), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(+[](GtkWindow* focused, GdkEvent*, UnreadCount*) {
                     gtk_window_set_urgency_hint(focused, FALSE);
                     // FALSE lets the other focus handlers run too.
                     return FALSE;
                   }),
                   this);
}

// The handlers hold a bare pointer to this object, so they must go before it does; the view and
// window must still exist at this point.
UnreadCount::~UnreadCount() {
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(window_, this);
}

void UnreadCount::on_title_changed() {
  const char* title = webkit_web_view_get_title(view_);
  const std::uint32_t count = title_unread_count(title ? title : "").value_or(0);
  if (count == count_) return;
  // Only a rise in an inactive window asks for attention: 2 to 5 sets the hint, 5 to 3 leaves it
  // alone, and 0 clears it.
  if (count > count_ && !gtk_window_is_active(window_)) gtk_window_set_urgency_hint(window_, TRUE);
  if (count == 0) gtk_window_set_urgency_hint(window_, FALSE);
  count_ = count;
  publish(count);
}

void UnreadCount::publish(std::uint32_t count) {
  if (!bus_tried_) {
    // Set before connecting, so a failed attempt is not repeated on later changes.
    bus_tried_ = true;
    bus_ = GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  }
  if (!bus_) return;
  // Needs no clearing: g_variant_new consumes the builder below.
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&properties, "{sv}", "count", g_variant_new_int64(count));
  g_variant_builder_add(&properties, "{sv}", "count-visible", g_variant_new_boolean(count > 0));
  // A broadcast: the launcher listens for it on any object path.
  g_dbus_connection_emit_signal(bus_.get(), nullptr, "/com/canonical/unity/launcherentry/quenlo",
                                "com.canonical.Unity.LauncherEntry", "Update",
                                g_variant_new("(sa{sv})", app_uri_.c_str(), &properties), nullptr);
}

}  // namespace pelto
