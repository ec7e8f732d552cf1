#pragma once

#include <functional>

#include "core/view/browser_keys.hpp"

typedef struct _WebKitWebView WebKitWebView;

typedef struct _GdkEventKey GdkEventKey;

namespace pelto {

// Gives the view the browser keys and the mouse's back and forward buttons. A key reaches it only
// when the page left it unhandled (the engine hands such keys back to GTK after the page saw
// them), except back and forward, which the engine's own arrow-key handling would take.
class BrowserKeys {
 public:
  using Handler = std::function<void(BrowserAction)>;

  // Navigation and reloads are carried out on `view`; every other action goes to `handler`.
  BrowserKeys(WebKitWebView* view, Handler handler);
  ~BrowserKeys();
  BrowserKeys(const BrowserKeys&) = delete;
  BrowserKeys& operator=(const BrowserKeys&) = delete;

  // A key pressed in one of the program's bars around the page: carried out if it is a browser key.
  bool take(const GdkEventKey* event);

 private:
  void carry_out(BrowserAction action);

  WebKitWebView* view_;
  Handler handler_;
};

}  // namespace pelto
