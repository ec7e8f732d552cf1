#pragma once

#include <deque>
#include <optional>
#include <string>

#include "core/desktop/site_permissions.hpp"
#include "gtk/glib_ptr.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitPermissionRequest WebKitPermissionRequest;

namespace pelto {

class SitePermissions;

// Answers the permission requests of one web view: refused at once for any page but the site's,
// from the remembered answers when there is one, else by asking the user in a dialog over the
// window ("Allow" / "Don't Allow"), one request at a time. A request the user leaves unanswered
// (closed dialog, the page navigates, the window goes) is refused and not remembered.
class PermissionPrompt {
 public:
  PermissionPrompt(WebKitWebView* view, SitePermissions& permissions);
  ~PermissionPrompt();
  PermissionPrompt(const PermissionPrompt&) = delete;
  PermissionPrompt& operator=(const PermissionPrompt&) = delete;

 private:
  struct Pending {
    GObjectPtr<WebKitPermissionRequest> request;
    std::string origin;
    SitePermission permission;
  };

  bool on_request(WebKitPermissionRequest* request);
  void show_next();
  void on_response(int response);
  void drop_all();

  WebKitWebView* view_;
  SitePermissions& permissions_;
  std::deque<Pending> pending_;
  GtkWidget* dialog_ = nullptr;  // asks about pending_.front()
};

// What a request of the engine asks for; nullopt for kinds the engine decides itself.
std::optional<SitePermission> requested_permission(WebKitPermissionRequest* request);

}  // namespace pelto
