#pragma once

typedef struct _WebKitWebView WebKitWebView;

namespace pelto {

class App;

// The view's context menu, fitted to a one-window app: no items that open windows, download or
// inspect; "Copy Page Address" since there is no address bar; and, on a web link to another site,
// "Open Link in Browser", which goes through the link opener's URL scope.
class ContextMenu {
 public:
  ContextMenu(const App& app, WebKitWebView* view);
  ~ContextMenu();
  ContextMenu(const ContextMenu&) = delete;
  ContextMenu& operator=(const ContextMenu&) = delete;

 private:
  const App& app_;
  WebKitWebView* view_;
};

}  // namespace pelto
