#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <string>

#include "gtk/glib_ptr.hpp"

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GCancellable GCancellable;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitNotification WebKitNotification;

namespace pelto {

// Hands the pages' notifications to the desktop's notification service
// (org.freedesktop.Notifications) and the user's answers back to the pages: a click on one
// brings its window forward and runs the page's click handler, closing one runs its close
// handler, and a notification with the tag of an earlier one takes that one's place.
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

  // false when no notification service can be reached, to let the engine decide.
  bool show(WebKitWebView* view, WebKitNotification* notification);

 private:
  struct Shown {
    std::uint64_t key;
    GObjectPtr<WebKitNotification> notification;
    WebKitWebView* view;  // compared only, never used: the view may be gone
    std::string tag;
    std::uint32_t server_id = 0;  // 0 until the service answers
    bool closing = false;         // the page closed it; the service is told when the loop is idle
  };

  bool connect();
  void on_signal(const char* name, GVariant* parameters);
  void on_page_closed(WebKitNotification* notification);
  void close_on_service(std::uint32_t server_id);
  void flush_closing();
  std::list<Shown>::iterator find_key(std::uint64_t key);
  std::list<Shown>::iterator find_server_id(std::uint32_t id);

  Identity identity_;
  Raise raise_;
  GObjectPtr<GCancellable> cancellable_;
  GObjectPtr<GDBusConnection> bus_;
  bool connect_tried_ = false;
  bool body_markup_ = false;
  unsigned signal_subscription_ = 0;
  unsigned idle_flush_ = 0;
  std::uint64_t next_key_ = 1;
  std::list<Shown> shown_;
};

}  // namespace pelto
