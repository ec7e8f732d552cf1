#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/view/sign_in_prompt.hpp"
#include "gtk/base/glib_ptr.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitAuthenticationRequest WebKitAuthenticationRequest;

namespace pelto {

// Asks for a name and password, in a bar of the view's frame above the page, when a site (or a
// proxy) wants HTTP authentication. Cancel or Escape go on without signing in, so the page shows
// the site's own answer. One question at a time: what the page asks meanwhile of the same host and
// realm gets the same answer, another host or realm waits its turn, and what the user declined is
// not asked again until the view loads another page. The bar is part of the window, which can always
// be closed. Client certificates are left to the engine.
class SignInPrompt {
 public:
  using Placement = std::function<void(GtkWidget* bar)>;

  // `place` puts the bar above the page, once, when it is first needed.
  SignInPrompt(WebKitWebView* view, Placement place);
  ~SignInPrompt();
  SignInPrompt(const SignInPrompt&) = delete;
  SignInPrompt& operator=(const SignInPrompt&) = delete;

 private:
  struct Later {
    SignInChallenge challenge;
    GObjectPtr<WebKitAuthenticationRequest> request;
  };

  bool arrived(WebKitAuthenticationRequest* request);
  void ask(WebKitAuthenticationRequest* request);
  void ask_next();
  // The engine may give up on a request: it is then let go.
  void follow(WebKitAuthenticationRequest* request);
  void request_cancelled(WebKitAuthenticationRequest* request);
  void answered(bool signed_in);
  void close();
  void let_go();

  WebKitWebView* view_;
  Placement place_;
  SignInGate gate_;
  GObjectPtr<WebKitAuthenticationRequest> request_;               // the one the bar asks for
  std::vector<GObjectPtr<WebKitAuthenticationRequest>> waiting_;  // for the same, answered alike
  std::vector<Later> later_;                                      // for others, asked in turn
  GObjectPtr<GtkWidget> bar_;
  GtkWidget* form_ = nullptr;  // the bar's content for the request asked now
  GtkWidget* name_ = nullptr;
  GtkWidget* password_ = nullptr;
  GtkWidget* remember_ = nullptr;
  std::string last_name_;  // the name of the last sign-in, offered again if it was refused
};

}  // namespace pelto
