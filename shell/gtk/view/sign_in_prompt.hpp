#pragma once

#include <string>

#include "gtk/glib_ptr.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitAuthenticationRequest WebKitAuthenticationRequest;

namespace pelto {

// Asks for a name and password in a dialog of the program's own when a site (or a proxy) wants HTTP
// authentication. Cancel, Escape or closing the dialog go on without signing in, so the page shows
// the site's own answer. Client certificates are left to the engine.
class SignInPrompt {
 public:
  explicit SignInPrompt(WebKitWebView* view);
  ~SignInPrompt();
  SignInPrompt(const SignInPrompt&) = delete;
  SignInPrompt& operator=(const SignInPrompt&) = delete;

 private:
  bool ask(WebKitAuthenticationRequest* request);
  void answered(int response);
  void close();

  WebKitWebView* view_;
  GObjectPtr<WebKitAuthenticationRequest> request_;
  GtkWidget* dialog_ = nullptr;
  GtkWidget* name_ = nullptr;
  GtkWidget* password_ = nullptr;
  GtkWidget* remember_ = nullptr;
  std::string last_name_;  // the name of the last sign-in, offered again if it was refused
};

}  // namespace pelto
