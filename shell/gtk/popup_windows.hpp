#pragma once

#include <memory>
#include <vector>

#include "gtk/glib_ptr.hpp"
#include "gtk/navigation_guard.hpp"

typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebView WebKitWebView;

namespace pelto {

// Opens the windows a page asks for with window.open (sign-in flows, for one), where the engine
// allows it: after a click, never on its own. Each popup is a small window of its own over the
// main window, with the main view's settings, page scripts and session, and `window.opener`
// pointing back; the page closes it with window.close(), and it goes with the main window.
// Links the user clicks never land here: those stay in the window they were clicked in.
class PopupWindows {
 public:
  PopupWindows(WebKitWebView* main_view, GtkWindow* main_window);
  ~PopupWindows();
  PopupWindows(const PopupWindows&) = delete;
  PopupWindows& operator=(const PopupWindows&) = delete;

  // Lets popups of `view` open too; popups opened from popups use it on their own views.
  void watch(WebKitWebView* view);

 private:
  void forget(WebKitWebView* popup_view);

  WebKitWebView* main_view_;
  GtkWindow* main_window_;
  struct Popup {
    GObjectPtr<WebKitWebView> view;
    // The main view's navigation rules hold in popups too.
    std::unique_ptr<NavigationGuard> guard;
  };
  // Open popups, so that none can call back into this object once it is gone.
  std::vector<Popup> popups_;
};

}  // namespace pelto
