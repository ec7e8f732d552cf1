#include "gtk/desktop/desktop_notifications.hpp"

#include <glib/gi18n.h>
#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "core/url_origin.hpp"

namespace pelto {
namespace {

constexpr const char* service = "org.freedesktop.Notifications";
constexpr const char* path = "/org/freedesktop/Notifications";
constexpr int call_timeout_ms = 2000;
// Nothing waits for this answer but the notifications shown meanwhile; a service slower than this
// is taken as one that cannot tell.
constexpr int capabilities_timeout_ms = 10000;

// What ends up with the notification service: reply handlers check the cancellable first, so a
// late answer never reaches a destroyed object.
struct NotifyReply {
  // Valid only while `cancellable` is not cancelled; the reply holds its own reference so that it
  // can still ask after the object is gone.
  DesktopNotifications* self;
  NotificationLedger::Key key;
  GObjectPtr<GCancellable> cancellable;
};

struct CapabilitiesReply {
  DesktopNotifications* self;
  GObjectPtr<GCancellable> cancellable;
};

}  // namespace

DesktopNotifications::DesktopNotifications(Identity identity, Raise raise)
    : identity_(std::move(identity)),
      raise_(std::move(raise)),
      cancellable_(GObjectPtr<GCancellable>::adopt(g_cancellable_new())) {}

DesktopNotifications::~DesktopNotifications() {
  g_cancellable_cancel(cancellable_.get());
  if (idle_flush_) g_source_remove(idle_flush_);
  if (idle_drop_) g_source_remove(idle_drop_);
  if (name_watch_) g_bus_unwatch_name(name_watch_);
  if (bus_ && signal_subscription_) g_dbus_connection_signal_unsubscribe(bus_.get(), signal_subscription_);
  for (auto& [key, page] : pages_) g_signal_handlers_disconnect_by_data(page.notification.get(), this);
  for (auto& waiting : waiting_)
    if (waiting.notification) g_signal_handlers_disconnect_by_data(waiting.notification.get(), this);
}

DesktopNotifications::Route DesktopNotifications::route() {
  if (service_ == Service::not_asked) {
    bus_ = GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (!bus_) {
      service_ = Service::absent;
      return Route::none;
    }
    signal_subscription_ = g_dbus_connection_signal_subscribe(
        bus_.get(), service, service, nullptr, path, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        +[](GDBusConnection*, const char*, const char*, const char*, const char* name, GVariant* parameters,
            gpointer data) { static_cast<DesktopNotifications*>(data)->on_signal(name, parameters); },
        this, nullptr);
    // Watched without starting it: a service that can be started was started by the first call.
    name_watch_ = g_bus_watch_name_on_connection(
        bus_.get(), service, G_BUS_NAME_WATCHER_FLAGS_NONE,
        +[](GDBusConnection*, const char*, const char*, gpointer data) {
          static_cast<DesktopNotifications*>(data)->on_service_appeared();
        },
        +[](GDBusConnection*, const char*, gpointer data) {
          static_cast<DesktopNotifications*>(data)->on_service_vanished();
        },
        this, nullptr);
    // The watch reports later; this notification asks the service at once.
    service_ = Service::appeared;
  }
  if (service_ == Service::appeared) ask_capabilities();
  switch (service_) {
    case Service::ready:
      return Route::service;
    case Service::asking:
      return Route::wait;
    default:
      return Route::none;
  }
}

void DesktopNotifications::ask_capabilities() {
  service_ = Service::asking;
  auto* reply = new CapabilitiesReply{this, cancellable_};
  g_dbus_connection_call(
      bus_.get(), service, path, service, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE,
      capabilities_timeout_ms, reply->cancellable.get(),
      +[](GObject* bus, GAsyncResult* result, gpointer data) {
        std::unique_ptr<CapabilitiesReply> pending(static_cast<CapabilitiesReply*>(data));
        GVariantPtr answer(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr));
        if (g_cancellable_is_cancelled(pending->cancellable.get())) return;
        pending->self->capabilities_answered(answer.get());
      },
      reply);
}

void DesktopNotifications::capabilities_answered(GVariant* capabilities) {
  if (service_ == Service::appeared) {
    // The service left and came back while it was asked: the one there now is asked, and the
    // notifications wait for it.
    ask_capabilities();
    return;
  }
  if (service_ == Service::asking) {
    service_ = capabilities ? Service::ready : Service::unusable;
    if (capabilities) {
      GStrvPtr names;
      {
        gchar** list = nullptr;
        g_variant_get(capabilities, "(^as)", &list);
        names.reset(list);
      }
      body_markup_ = false;
      for (gchar** name = names.get(); name && *name; ++name)
        if (std::string_view(*name) == "body-markup") body_markup_ = true;
    }
  }
  // One at a time: the engine may close a page's notification that still waits while another is sent.
  while (!waiting_.empty()) {
    Waiting next = std::move(waiting_.front());
    waiting_.pop_front();
    if (service_ != Service::ready) {
      // Not shown, as one shown while no service is there; the page is not told it was closed.
      if (next.notification) g_signal_handlers_disconnect_by_data(next.notification.get(), this);
    } else if (next.notification) {
      present(next.view, next.notification.get());
    } else {
      notify(ledger_.announce(), 0, next.icon_name, next.summary.c_str(), next.body.c_str(), false);
    }
  }
}

void DesktopNotifications::on_service_appeared() {
  // Also the watch's first report, after the first notification has asked for the capabilities
  // already (or read them).
  if (service_ == Service::absent || service_ == Service::unusable) service_ = Service::appeared;
}

void DesktopNotifications::on_service_vanished() { service_ = Service::absent; }

bool DesktopNotifications::show(WebKitWebView* view, WebKitNotification* notification) {
  const char* uri = webkit_web_view_get_uri(view);
  const std::string origin = url_origin(uri ? uri : "");
  switch (rate_limit_.admit(origin, std::chrono::steady_clock::now())) {
    case NotificationRateLimit::Verdict::show:
      break;
    case NotificationRateLimit::Verdict::drop_and_report:
      g_printerr("Notifications from %s come too fast; dropping them for a while.\n",
                 origin.empty() ? "a page without an origin" : origin.c_str());
      [[fallthrough]];
    case NotificationRateLimit::Verdict::drop:
      drop(notification);
      return true;
  }
  const Route to = route();
  if (to == Route::none) return false;
  g_signal_connect(notification, "closed", G_CALLBACK(+[](WebKitNotification* closed, DesktopNotifications* self) {
                     self->on_page_closed(closed);
                   }),
                   this);
  if (to == Route::wait)
    waiting_.push_back({GObjectPtr<WebKitNotification>::ref(notification), view, {}, {}, {}});
  else
    present(view, notification);
  return true;
}

void DesktopNotifications::present(WebKitWebView* view, WebKitNotification* notification) {
  const char* tag = webkit_notification_get_tag(notification);
  auto shown = ledger_.show(tag ? tag : "");
  carry_out(shown.orders);

  pages_.emplace(shown.key, PageNotification{GObjectPtr<WebKitNotification>::ref(notification), view});
  notify(shown.key, shown.orders.replaces_id, identity_.icon_name, webkit_notification_get_title(notification),
         webkit_notification_get_body(notification), true);
}

void DesktopNotifications::announce(const std::string& summary, const std::string& body,
                                    const std::string& icon_name) {
  const std::string& icon = icon_name.empty() ? identity_.icon_name : icon_name;
  switch (route()) {
    case Route::none:
      return;
    case Route::wait:
      waiting_.push_back({{}, nullptr, summary, body, icon});
      return;
    case Route::service:
      notify(ledger_.announce(), 0, icon, summary.c_str(), body.c_str(), false);
      return;
  }
}

void DesktopNotifications::notify(Key key, NotificationLedger::ServerId replaces_id, const std::string& icon_name,
                                  const char* summary, const char* body, bool clickable) {
  const std::string title = notification_text(summary ? summary : "", kNotificationSummaryLength);
  const std::string text = notification_text(body ? body : "", kNotificationBodyLength);
  // The text is shown as text: where the service reads markup, it is escaped first.
  GCharPtr escaped(body_markup_ ? g_markup_escape_text(text.c_str(), -1) : g_strdup(text.c_str()));

  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  if (clickable) {
    g_variant_builder_add(&actions, "s", "default");
    g_variant_builder_add(&actions, "s", _("Open"));
  }
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(identity_.desktop_entry.c_str()));

  auto* reply = new NotifyReply{this, key, cancellable_};
  g_dbus_connection_call(
      bus_.get(), service, path, service, "Notify",
      g_variant_new("(susssasa{sv}i)", identity_.app_name.c_str(), replaces_id, icon_name.c_str(), title.c_str(),
                    escaped.get(), &actions, &hints, -1),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, call_timeout_ms, reply->cancellable.get(),
      +[](GObject* bus, GAsyncResult* result, gpointer data) {
        std::unique_ptr<NotifyReply> pending(static_cast<NotifyReply*>(data));
        GVariantPtr answer(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr));
        if (!answer || g_cancellable_is_cancelled(pending->cancellable.get())) return;
        std::uint32_t id = 0;
        g_variant_get(answer.get(), "(u)", &id);
        pending->self->answered(pending->key, id);
      },
      reply);
}

// The first moment the service's id is known; any orders the ledger held back for it are carried
// out now.
void DesktopNotifications::answered(Key key, NotificationLedger::ServerId id) { carry_out(ledger_.answered(key, id)); }

void DesktopNotifications::on_signal(const char* name, GVariant* parameters) {
  const std::string_view signal(name);
  // The subscription names no member, so every signal of the interface arrives here. The type is
  // checked first because unpacking with a format that does not match is a programming error in
  // GLib.
  if (signal == "ActionInvoked" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
    std::uint32_t id = 0;
    const char* action = nullptr;
    g_variant_get(parameters, "(u&s)", &id, &action);
    carry_out(ledger_.action_invoked(id));
  } else if (signal == "NotificationClosed" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
    std::uint32_t id = 0, reason = 0;
    g_variant_get(parameters, "(uu)", &id, &reason);
    carry_out(ledger_.closed_by_service(id));
  }
}

void DesktopNotifications::on_page_closed(WebKitNotification* notification) {
  // Closed before the service could take it (by the page, or by the engine for its same-tag
  // successor): it never reaches the desktop.
  auto waiting = std::find_if(waiting_.begin(), waiting_.end(),
                              [&](const Waiting& w) { return w.notification.get() == notification; });
  if (waiting != waiting_.end()) {
    g_signal_handlers_disconnect_by_data(notification, this);
    waiting_.erase(waiting);
    return;
  }
  auto page = std::find_if(pages_.begin(), pages_.end(),
                           [&](const auto& entry) { return entry.second.notification.get() == notification; });
  if (page != pages_.end()) carry_out(ledger_.page_closed(page->first));
}

// Performs the ledger's orders in a fixed sequence: click, closes towards the page, closes towards
// the service, entries to forget, then a delayed flush.
void DesktopNotifications::carry_out(const Orders& orders) {
  if (orders.click) {
    if (auto page = pages_.find(*orders.click); page != pages_.end()) {
      // A copy, because raising the window or running the page's handler may lead to a close that
      // erases the map entry.
      const PageNotification clicked = page->second;
      // The window first, so the page's handler runs with its window in front.
      raise_(clicked.view);
      webkit_notification_clicked(clicked.notification.get());
    }
  }
  for (Key key : orders.close_on_page) {
    auto page = pages_.find(key);
    if (page == pages_.end()) continue;
    // Keeps the object alive past let_go, which erases the entry and its reference.
    const auto notification = page->second.notification;
    // Disconnects the "closed" handler first, so that the close below does not come back through
    // on_page_closed.
    let_go(key);
    webkit_notification_close(notification.get());
  }
  for (auto id : orders.close_on_service) close_on_service(id);
  for (Key key : orders.forget) let_go(key);
  if (orders.schedule_flush && !idle_flush_) {
    // The engine also closes a notification right before showing its same-tag successor: wait for
    // the loop to be idle, so the successor can take its place instead of a close and a new one.
    idle_flush_ = g_idle_add(+[](gpointer data) -> gboolean {
      auto* self = static_cast<DesktopNotifications*>(data);
      // Cleared before the flush, so that its orders can schedule another and the destructor does
      // not remove a finished source.
      self->idle_flush_ = 0;
      self->carry_out(self->ledger_.flush());
      return G_SOURCE_REMOVE;
    }, this);
  }
}

void DesktopNotifications::drop(WebKitNotification* notification) {
  // Handled, as far as the engine knows, so that it does not show it itself; closed once the engine
  // is done showing it, so that it lets go of it rather than keep every one a flood sent.
  dropped_.push_back(GObjectPtr<WebKitNotification>::ref(notification));
  // One idle callback serves the whole burst: 50 drops before the loop is idle add 50 entries but
  // one source.
  if (idle_drop_) return;
  idle_drop_ = g_idle_add(+[](gpointer data) -> gboolean {
    auto* self = static_cast<DesktopNotifications*>(data);
    self->idle_drop_ = 0;
    // The list is emptied before the closes, so a drop made during them goes into a fresh list
    // with its own callback.
    for (const auto& dropped : std::exchange(self->dropped_, {})) webkit_notification_close(dropped.get());
    return G_SOURCE_REMOVE;
  }, this);
}

// Sent without a reply handler: a failure goes unnoticed, and nothing refers to this object
// afterwards.
void DesktopNotifications::close_on_service(NotificationLedger::ServerId id) {
  g_dbus_connection_call(bus_.get(), service, path, service, "CloseNotification", g_variant_new("(u)", id), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, call_timeout_ms, nullptr, nullptr, nullptr);
}

void DesktopNotifications::let_go(Key key) {
  auto page = pages_.find(key);
  if (page == pages_.end()) return;
  // Must precede the erase, since the engine may hold the notification longer and still emit
  // "closed".
  g_signal_handlers_disconnect_by_data(page->second.notification.get(), this);
  pages_.erase(page);
}

}  // namespace pelto
