#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/view/popup_windows.hpp"
#include "gtk/glib_ptr.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitNavigationAction WebKitNavigationAction;
typedef struct _WebKitWebView WebKitWebView;

namespace pelto {

// Opens the windows a page asks for with window.open (sign-in flows, for one), where the engine
// allows it: after a click, never on its own, and then one for each click or key, a few at most.
// Each popup is a small window of its own over the main window, set off from it and named after
// where its page comes from, with the main view's settings, page scripts and session, and
// `window.opener` pointing back; the page closes it with window.close(), and it goes with the
// main window.
// Links the user clicks never land here: those stay in the window they were clicked in.
class PopupWindows {
 public:
  // A popup's view in the frame that gives it its behaviours.
  struct Frame {
    std::shared_ptr<void> owner;  // kept while the popup is open
    GtkWidget* widget;            // what the popup window holds
    std::function<void()> close;  // the popup's close button: the frame asks its page, then closes it
  };
  using MakeFrame = std::function<Frame(WebKitWebView* popup_view)>;

  // A popup that asks for no size gets `default_width` × `default_height` (logical pixels).
  PopupWindows(WebKitWebView* main_view, int default_width, int default_height, MakeFrame make_frame);
  ~PopupWindows();
  PopupWindows(const PopupWindows&) = delete;
  PopupWindows& operator=(const PopupWindows&) = delete;

  // Lets popups of `view` open too; popups opened from popups use it on their own views.
  void watch(WebKitWebView* view);

 private:
  GtkWidget* create(WebKitWebView* opener, WebKitNavigationAction* action);
  void show(WebKitWebView* popup_view);
  const Frame* frame_of(WebKitWebView* popup_view) const;
  void forget(WebKitWebView* popup_view);

  WebKitWebView* main_view_;
  int default_width_;
  int default_height_;
  MakeFrame make_frame_;
  PopupBudget budget_;
  struct Popup {
    GObjectPtr<WebKitWebView> view;
    Frame frame;
  };
  // Open popups, so that none can call back into this object once it is gone.
  std::vector<Popup> popups_;
};

}  // namespace pelto
