#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/desktop/desktop_notifications.hpp"
#include "core/desktop/notification_rate_limit.hpp"
#include "gtk/base/glib_ptr.hpp"

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GCancellable GCancellable;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitNotification WebKitNotification;

namespace pelto {

// Hands the pages' notifications to the desktop's notification service
// (org.freedesktop.Notifications) and the user's answers back to the pages: a click on one
// brings its window forward and runs the page's click handler, closing one runs its close
// handler, and a notification with the tag of an earlier one takes that one's place. The program's
// own notifications go the same way, under the same name. What each event means is decided by
// NotificationLedger, which of a site's notifications may reach the desktop by
// NotificationRateLimit; this class talks to the service and the engine.
class DesktopNotifications {
 public:
  struct Identity {
    std::string app_name;       // shown by the service as the sender
    std::string icon_name;      // the program's icon in the icon theme
    std::string desktop_entry;  // the desktop entry's name without ".desktop"
  };
  using Raise = std::function<void(WebKitWebView*)>;

  DesktopNotifications(Identity identity, Raise raise);
  ~DesktopNotifications();
  DesktopNotifications(const DesktopNotifications&) = delete;
  DesktopNotifications& operator=(const DesktopNotifications&) = delete;

  // false when no notification service can be reached, to let the engine decide. Past the rate
  // limit of the view's origin, a notification is dropped and counts as shown. While the service is
  // asked what it can do, a notification waits for its answer, so a slow service never holds up the
  // window: it is shown once the service answered, and not at all if it never does.
  bool show(WebKitWebView* view, WebKitNotification* notification);

  // One of the program's own notifications, such as a finished download. `summary` and `body` are
  // plain text; `icon_name` is a name in the icon theme, empty for the program's icon. Nothing
  // happens when no notification service can be reached.
  void announce(const std::string& summary, const std::string& body, const std::string& icon_name);

 private:
  using Key = NotificationLedger::Key;
  using Orders = NotificationLedger::Orders;

  // A page's notification while the ledger follows it.
  struct PageNotification {
    GObjectPtr<WebKitNotification> notification;
    WebKitWebView* view;  // handed to raise_ only: the view may be gone
  };

  // A notification shown while the service's capabilities were asked: a page's, or one of the
  // program's own when `notification` is empty.
  struct Waiting {
    GObjectPtr<WebKitNotification> notification;
    WebKitWebView* view = nullptr;
    std::string summary;
    std::string body;
    std::string icon_name;
  };

  // Where a notification goes now.
  enum class Route {
    service,  // to the service at once
    wait,     // into the wait for the service's capabilities
    none,     // nowhere: no service to take it
  };

  // Where the notification service stands, as far as this program knows. Its name on the bus is
  // watched from the first use on, so a service that starts later (or again) is used from then on.
  enum class Service {
    not_asked,  // before the first notification
    absent,     // no owner of its name, or no session bus
    appeared,   // its name has an owner whose capabilities are not read yet
    asking,     // its capabilities are asked; notifications wait for the answer
    ready,      // notifications go to it
    unusable,   // it did not tell its capabilities: not asked again until it comes back
  };

  Route route();
  void ask_capabilities();
  void capabilities_answered(GVariant* capabilities);
  void present(WebKitWebView* view, WebKitNotification* notification);
  void on_service_appeared();
  void on_service_vanished();
  void notify(Key key, NotificationLedger::ServerId replaces_id, const std::string& icon_name, const char* summary,
              const char* body, bool clickable);
  void answered(Key key, NotificationLedger::ServerId id);
  void on_signal(const char* name, GVariant* parameters);
  void on_page_closed(WebKitNotification* notification);
  void carry_out(const Orders& orders);
  void drop(WebKitNotification* notification);
  void close_on_service(NotificationLedger::ServerId id);
  void let_go(Key key);

  Identity identity_;
  Raise raise_;
  GObjectPtr<GCancellable> cancellable_;
  GObjectPtr<GDBusConnection> bus_;
  Service service_ = Service::not_asked;
  bool body_markup_ = false;
  unsigned name_watch_ = 0;
  unsigned signal_subscription_ = 0;
  unsigned idle_flush_ = 0;
  unsigned idle_drop_ = 0;
  NotificationLedger ledger_;
  NotificationRateLimit rate_limit_;
  std::map<Key, PageNotification> pages_;
  std::vector<GObjectPtr<WebKitNotification>> dropped_;  // past the rate limit, closed when idle
  std::deque<Waiting> waiting_;  // in the order shown, for the service's capabilities
};

}  // namespace pelto
