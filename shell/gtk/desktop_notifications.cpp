/*
 * Sends web page notifications to the freedesktop notification service over the session bus and
 * carries clicks and closings back to WebKit. Each notification becomes an entry in shown_, found
 * by a local key until the service's asynchronous reply supplies its server id, and by that id
 * afterwards. Closings come from two sides: the page's are marked and flushed later, while the
 * service's remove the entry at once. Callbacks hold a raw pointer to the object, so the
 * destructor has to withdraw them.
 */
#include "gtk/desktop_notifications.hpp"

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <memory>
#include <string_view>

namespace pelto {
namespace {

constexpr const char* service = "org.freedesktop.Notifications";
constexpr const char* path = "/org/freedesktop/Notifications";
constexpr int call_timeout_ms = 2000;

// What ends up with the notification service: reply handlers check the cancellable first, so a
// late answer never reaches a destroyed object.
struct NotifyReply {
  DesktopNotifications* self;
  std::uint64_t key;
  GObjectPtr<GCancellable> cancellable;
};

}  // namespace

DesktopNotifications::DesktopNotifications(Identity identity, Raise raise)
    : identity_(std::move(identity)),
      raise_(std::move(raise)),
      cancellable_(GObjectPtr<GCancellable>::adopt(g_cancellable_new())) {}

DesktopNotifications::~DesktopNotifications() {
  // Pending Notify replies still run after this, but they find the cancellable set, through a
  // reference of their own, and leave without using self. Notifications already on the desktop
  // stay there: nothing here asks the service to close them.
  g_cancellable_cancel(cancellable_.get());
  if (idle_flush_) g_source_remove(idle_flush_);
  if (bus_ && signal_subscription_) g_dbus_connection_signal_unsubscribe(bus_.get(), signal_subscription_);
  for (auto& shown : shown_) g_signal_handlers_disconnect_by_data(shown.notification.get(), this);
}

// Does its setup once, on the first show(). A failure is remembered as an empty bus_, so later
// calls return false without another blocking attempt.
bool DesktopNotifications::connect() {
  if (connect_tried_) return static_cast<bool>(bus_);
  connect_tried_ = true;
  bus_ = GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!bus_) return false;
  // Reaching the bus does not prove that a notification service answers on it. This blocking call
  // finds out, and also tells whether bodies are read as markup.
  GVariantPtr capabilities(g_dbus_connection_call_sync(bus_.get(), service, path, service, "GetCapabilities", nullptr,
                                                       G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, call_timeout_ms,
                                                       nullptr, nullptr));
  if (!capabilities) {
    bus_ = {};
    return false;
  }
  GStrvPtr names;
  {
    gchar** list = nullptr;
    g_variant_get(capabilities.get(), "(^as)", &list);
    names.reset(list);
  }
  for (gchar** name = names.get(); name && *name; ++name)
    if (std::string_view(*name) == "body-markup") body_markup_ = true;
  // The null member name subscribes to every signal of the interface; on_signal picks the two it
  // handles and ignores ids that are not in shown_.
  signal_subscription_ = g_dbus_connection_signal_subscribe(
      bus_.get(), service, service, nullptr, path, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      +[](GDBusConnection*, const char*, const char*, const char*, const char* name, GVariant* parameters,
          gpointer data) { static_cast<DesktopNotifications*>(data)->on_signal(name, parameters); },
      this, nullptr);
  return true;
}

bool DesktopNotifications::show(WebKitWebView* view, WebKitNotification* notification) {
  if (!connect()) return false;
  const char* tag = webkit_notification_get_tag(notification);
  std::string tag_text = tag ? tag : "";

  // A notification with the tag of one still shown takes its place on the desktop.
  std::uint32_t replaces = 0;
  if (!tag_text.empty()) {
    auto earlier = std::find_if(shown_.begin(), shown_.end(), [&](const Shown& s) { return s.tag == tag_text; });
    if (earlier != shown_.end()) {
      // An answered id, say 7, makes the service put the new notification in place of number 7. If
      // the id is still 0, the new one goes out separately, and the late reply for the earlier one
      // finds its key gone and closes it on the service.
      replaces = earlier->server_id;
      g_signal_handlers_disconnect_by_data(earlier->notification.get(), this);
      shown_.erase(earlier);
    }
  }

  const std::uint64_t key = next_key_++;
  // Listed before the call goes out, so that a closing by the page during the wait is recorded in
  // the entry and acted on once the id is known.
  shown_.push_back({key, GObjectPtr<WebKitNotification>::ref(notification), view, tag_text, 0, false});
  g_signal_connect(notification, "closed", G_CALLBACK(+[](WebKitNotification* closed, DesktopNotifications* self) {
                     self->on_page_closed(closed);
                   }),
                   this);

  const char* title = webkit_notification_get_title(notification);
  const char* body = webkit_notification_get_body(notification);
  // The page's text is shown as text: where the service reads markup, it is escaped first.
  GCharPtr escaped(body_markup_ ? g_markup_escape_text(body ? body : "", -1) : g_strdup(body ? body : ""));

  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  // Actions travel as pairs of key and label. The service reports the key default in ActionInvoked
  // when the notification itself is clicked.
  g_variant_builder_add(&actions, "s", "default");
  g_variant_builder_add(&actions, "s", "Open");
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(identity_.desktop_entry.c_str()));

  // Freed by the reply handler, which GIO also runs on failure, timeout or cancellation.
  auto* reply = new NotifyReply{this, key, cancellable_};
  g_dbus_connection_call(
      bus_.get(), service, path, service, "Notify",
      g_variant_new("(susssasa{sv}i)", identity_.app_name.c_str(), replaces, identity_.icon_name.c_str(),
                    title ? title : "", escaped.get(), &actions, &hints, -1),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, call_timeout_ms, reply->cancellable.get(),
      +[](GObject* bus, GAsyncResult* result, gpointer data) {
        std::unique_ptr<NotifyReply> pending(static_cast<NotifyReply*>(data));
        GVariantPtr answer(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr));
        if (!answer || g_cancellable_is_cancelled(pending->cancellable.get())) return;
        auto* self = pending->self;
        auto shown = self->find_key(pending->key);
        std::uint32_t id = 0;
        g_variant_get(answer.get(), "(u)", &id);
        // If a replacement was given the same id, its entry may already carry it and the
        // notification must stay, so the id is closed only when no entry holds it.
        if (shown == self->shown_.end()) {
          // Replaced or closed by the page before the service answered.
          if (std::none_of(self->shown_.begin(), self->shown_.end(), [&](const Shown& s) { return s.server_id == id; }))
            self->close_on_service(id);
          return;
        }
        shown->server_id = id;
        // The page closed it while the id was unknown, so the idle flush passed over it; the
        // closing is finished here.
        if (shown->closing) self->flush_closing();
      },
      reply);
  return true;
}

void DesktopNotifications::on_signal(const char* name, GVariant* parameters) {
  const std::string_view signal(name);
  if (signal == "ActionInvoked" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
    std::uint32_t id = 0;
    const char* action = nullptr;
    g_variant_get(parameters, "(u&s)", &id, &action);
    auto shown = find_server_id(id);
    if (shown == shown_.end() || shown->closing) return;
    // The window first, so the page's handler runs with its window in front.
    raise_(shown->view);
    webkit_notification_clicked(shown->notification.get());
  } else if (signal == "NotificationClosed" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
    std::uint32_t id = 0, reason = 0;
    g_variant_get(parameters, "(uu)", &id, &reason);
    auto shown = find_server_id(id);
    if (shown == shown_.end()) return;
    auto notification = shown->notification;
    // Disconnected first, or webkit_notification_close below would emit closed and lead back into
    // on_page_closed. The local reference keeps the notification alive once the entry is erased.
    g_signal_handlers_disconnect_by_data(notification.get(), this);
    shown_.erase(shown);
    webkit_notification_close(notification.get());
  }
}

void DesktopNotifications::on_page_closed(WebKitNotification* notification) {
  auto shown = std::find_if(shown_.begin(), shown_.end(),
                            [&](const Shown& s) { return s.notification.get() == notification; });
  if (shown == shown_.end()) return;
  // The engine also closes a notification right before showing its same-tag successor: wait for
  // the loop to be idle, so the successor can take its place instead of a close and a new one.
  shown->closing = true;
  if (!idle_flush_)
    idle_flush_ = g_idle_add(+[](gpointer data) -> gboolean {
      auto* self = static_cast<DesktopNotifications*>(data);
      // The source ends with this call: the destructor must not remove an id that no longer
      // exists, and the next closing has to schedule a new flush.
      self->idle_flush_ = 0;
      self->flush_closing();
      return G_SOURCE_REMOVE;
    }, this);
}

// Tells the service about entries the page closed and drops them. One without an id stays listed,
// and its reply handler calls this again after storing the id.
void DesktopNotifications::flush_closing() {
  for (auto it = shown_.begin(); it != shown_.end();) {
    if (it->closing && it->server_id != 0) {
      close_on_service(it->server_id);
      g_signal_handlers_disconnect_by_data(it->notification.get(), this);
      it = shown_.erase(it);
    } else {
      ++it;
    }
  }
}

void DesktopNotifications::close_on_service(std::uint32_t server_id) {
  g_dbus_connection_call(bus_.get(), service, path, service, "CloseNotification", g_variant_new("(u)", server_id),
                         nullptr, G_DBUS_CALL_FLAGS_NONE, call_timeout_ms, nullptr, nullptr, nullptr);
}

std::list<DesktopNotifications::Shown>::iterator DesktopNotifications::find_key(std::uint64_t key) {
  return std::find_if(shown_.begin(), shown_.end(), [&](const Shown& s) { return s.key == key; });
}

std::list<DesktopNotifications::Shown>::iterator DesktopNotifications::find_server_id(std::uint32_t id) {
  // An id of 0 marks entries still waiting for their reply, so a search for 0 must match none of
  // them.
  return std::find_if(shown_.begin(), shown_.end(), [&](const Shown& s) { return s.server_id == id && id != 0; });
}

}  // namespace pelto
