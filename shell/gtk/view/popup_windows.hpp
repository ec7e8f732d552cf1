#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/view/popup_windows.hpp"
#include "gtk/base/glib_ptr.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitDownload WebKitDownload;
typedef struct _WebKitNavigationAction WebKitNavigationAction;
typedef struct _WebKitWebView WebKitWebView;

namespace pelto {

class Downloads;

// Opens the windows a page asks for with window.open (sign-in flows, for one), where the engine
// allows it: after a click, never on its own, and then one for each click or key, a few at most.
// Each popup is a small window of its own over the main window, set off from it and named after
// where its page comes from, with the main view's settings, page scripts and session, and
// `window.opener` pointing back; the page closes it with window.close(), and it goes with the
// main window. A popup whose first page turns out to be a download closes, and the window that
// opened it shows the download.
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
  PopupWindows(WebKitWebView* main_view, int default_width, int default_height, Downloads& downloads,
               MakeFrame make_frame);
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
  void download_started(WebKitDownload* download);
  void close_emptied();

  WebKitWebView* main_view_;
  int default_width_;
  int default_height_;
  Downloads& downloads_;
  MakeFrame make_frame_;
  PopupBudget budget_;
  struct Popup {
    GObjectPtr<WebKitWebView> view;
    Frame frame;
    WebKitWebView* opener;  // compared only: it may be gone
    std::string shown;      // the last page it showed
  };
  // Open popups, so that none can call back into this object once it is gone.
  std::vector<Popup> popups_;
  // Popups opened for a download alone, closed once the engine is done starting it.
  std::vector<WebKitWebView*> emptied_;
  unsigned closing_source_ = 0;
};

}  // namespace pelto
