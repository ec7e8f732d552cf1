#pragma once

#include <string>
#include <vector>

#include "core/view/sign_in_prompt.hpp"
#include "gtk/glib_ptr.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitAuthenticationRequest WebKitAuthenticationRequest;

namespace pelto {

// Asks for a name and password in a dialog of the program's own when a site (or a proxy) wants HTTP
// authentication. Cancel, Escape or closing the dialog go on without signing in, so the page shows
// the site's own answer. One dialog at a time: what the page asks meanwhile of the same host and
// realm gets the same answer, and what the user declined is not asked again until the view loads
// another page. The dialog leaves the window free, so that the window can always be closed.
// Client certificates are left to the engine.
class SignInPrompt {
 public:
  explicit SignInPrompt(WebKitWebView* view);
  ~SignInPrompt();
  SignInPrompt(const SignInPrompt&) = delete;
  SignInPrompt& operator=(const SignInPrompt&) = delete;

 private:
  bool arrived(WebKitAuthenticationRequest* request);
  void ask(WebKitAuthenticationRequest* request);
  void wait(WebKitAuthenticationRequest* request);
  // The engine may give up on a request: it is then let go.
  void follow(WebKitAuthenticationRequest* request);
  void request_cancelled(WebKitAuthenticationRequest* request);
  void answered(int response);
  void close();

  WebKitWebView* view_;
  SignInGate gate_;
  GObjectPtr<WebKitAuthenticationRequest> request_;               // the one the dialog asks for
  std::vector<GObjectPtr<WebKitAuthenticationRequest>> waiting_;  // for the same, answered alike
  GtkWidget* dialog_ = nullptr;
  GtkWidget* name_ = nullptr;
  GtkWidget* password_ = nullptr;
  GtkWidget* remember_ = nullptr;
  std::string last_name_;  // the name of the last sign-in, offered again if it was refused
};

}  // namespace pelto
