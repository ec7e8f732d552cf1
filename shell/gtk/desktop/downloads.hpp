#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "gtk/desktop/download.hpp"

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;

namespace pelto {

class DesktopNotifications;

// Every download of the program, from every view: what a view cannot show is saved rather than
// dropped, into the user's Downloads folder, and shown by the view it came from (or the first
// view, for one of no view). A download that is saved while its window is not in front is
// announced on the desktop.
class Downloads {
 public:
  // How a view shows its downloads.
  struct Display {
    // A download of the view is new or has changed: show it as it is now.
    std::function<void(Download&)> changed;
    // Whether the view's window is in front of the user.
    std::function<bool()> seen;
  };

  Downloads(WebKitWebContext* engine, DesktopNotifications& notifications);
  ~Downloads();
  Downloads(const Downloads&) = delete;
  Downloads& operator=(const Downloads&) = delete;

  // From now on what `view` cannot show is saved, and its downloads are shown on `display`.
  void attach(WebKitWebView* view, Display display);
  // The view goes: what it is still downloading stops, and no partial file stays behind.
  void detach(WebKitWebView* view);
  // The user put an ended download out of sight.
  void dismiss(const Download& download);

 private:
  struct Attached {
    WebKitWebView* view;
    Display display;
  };
  struct Item {
    std::unique_ptr<Download> download;
    WebKitWebView* view;  // compared only: the view may be gone
    bool end_told = false;
  };

  void started(WebKitDownload* download);
  void changed(Item& item);
  const Attached* attached(WebKitWebView* view) const;

  WebKitWebContext* engine_;
  DesktopNotifications& notifications_;
  std::vector<Attached> views_;
  std::vector<Item> items_;
};

}  // namespace pelto
