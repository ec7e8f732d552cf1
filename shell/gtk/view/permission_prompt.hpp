#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "core/desktop/site_permissions.hpp"
#include "gtk/base/glib_ptr.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitPermissionRequest WebKitPermissionRequest;

namespace pelto {

class SitePermissions;

// Answers the permission requests of one web view: refused at once for any page but the site's,
// from the remembered answers when there is one, else by asking the user in a bar above the page
// ("Allow" / "Don't Allow"), one request at a time. The bar is the program's, outside the page's
// area, so a page cannot draw a look-alike of it. A request the user leaves unanswered (the bar
// closed, the page navigates, the window goes) is refused and not remembered.
class PermissionPrompt {
 public:
  using Placement = std::function<void(GtkWidget* bar)>;

  // `place` puts the bar above the page, once, when it is first needed.
  PermissionPrompt(WebKitWebView* view, SitePermissions& permissions, Placement place);
  ~PermissionPrompt();
  PermissionPrompt(const PermissionPrompt&) = delete;
  PermissionPrompt& operator=(const PermissionPrompt&) = delete;

  // A request of the program's own for the page of `origin`, judged and asked as the engine's are;
  // `answer` is called once, with whether it is allowed.
  void ask(std::string origin, SitePermission permission, std::function<void(bool allowed)> answer);

 private:
  struct Pending {
    GObjectPtr<WebKitPermissionRequest> request;  // or none, for one of the program's own
    std::string origin;
    SitePermission permission;
    std::function<void(bool allowed)> answer;
  };

  bool on_request(WebKitPermissionRequest* request);
  void take(Pending pending);
  void show_next();
  void on_response(int response);
  void drop_all();
  void tell_unsaved();
  void hide();

  WebKitWebView* view_;
  SitePermissions& permissions_;
  Placement place_;
  std::deque<Pending> pending_;
  GObjectPtr<GtkWidget> bar_;
  GtkWidget* question_ = nullptr;
  GtkWidget* remembered_ = nullptr;
  GtkWidget* answers_ = nullptr;
  bool asking_ = false;   // the bar shows, about pending_.front()
  bool telling_ = false;  // the bar shows that an answer could not be saved
};

// What a request of the engine asks for; nullopt for kinds the engine decides itself.
std::optional<SitePermission> requested_permission(WebKitPermissionRequest* request);

}  // namespace pelto
