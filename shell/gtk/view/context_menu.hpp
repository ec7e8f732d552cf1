#pragma once

#include <functional>
#include <string>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitContextMenuItem WebKitContextMenuItem;

namespace pelto {

class UrlScope;

// The view's context menu, fitted to a one-window app: no items that open windows or inspect;
// "Save Image As…" and "Save Link As…", which ask where; "Copy Page Address" since there is no
// address bar; and, on a web link to another site, "Open Link in Browser", which goes through the
// link opener's URL scope.
class ContextMenu {
 public:
  // Saves what an address names, asking the user where.
  using SaveAs = std::function<void(const std::string& address)>;

  // "Open Link in Browser" hands on only what `link_scope` allows.
  ContextMenu(WebKitWebView* view, const UrlScope& link_scope, SaveAs save_as);
  ~ContextMenu();
  ContextMenu(const ContextMenu&) = delete;
  ContextMenu& operator=(const ContextMenu&) = delete;

 private:
  WebKitWebView* view_;
  const UrlScope& link_scope_;
  SaveAs save_as_;
};

// An item of the program's own that runs `activate` when chosen.
WebKitContextMenuItem* own_context_menu_item(const char* name, const char* label, std::function<void()> activate);

}  // namespace pelto
