#pragma once

typedef struct _WebKitWebView WebKitWebView;

namespace pelto {

class UrlScope;

// The view's context menu, fitted to a one-window app: no items that open windows, download or
// inspect; "Copy Page Address" since there is no address bar; and, on a web link to another site,
// "Open Link in Browser", which goes through the link opener's URL scope.
class ContextMenu {
 public:
  // "Open Link in Browser" hands on only what `link_scope` allows.
  ContextMenu(WebKitWebView* view, const UrlScope& link_scope);
  ~ContextMenu();
  ContextMenu(const ContextMenu&) = delete;
  ContextMenu& operator=(const ContextMenu&) = delete;

 private:
  WebKitWebView* view_;
  const UrlScope& link_scope_;
};

}  // namespace pelto
