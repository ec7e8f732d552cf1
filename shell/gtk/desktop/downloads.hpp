#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/desktop/partial_downloads.hpp"
#include "gtk/base/glib_ptr.hpp"
#include "gtk/desktop/download.hpp"

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitDownload WebKitDownload;

namespace pelto {

class DesktopNotifications;

// Every download of the program, from every view: what a view cannot show is saved rather than
// dropped, into the user's Downloads folder, and shown by the view it came from (or the first
// view, for one of no view or of a view not on screen; a popup whose page was a download hands it
// to its opener). A download
// that is saved while its window is not in front is announced on the desktop. What a run that died left half
// downloaded is removed at the start.
class Downloads {
 public:
  // How a view shows its downloads.
  struct Display {
    // A download of the view is new or has changed: show it as it is now.
    std::function<void(Download&)> changed;
    // Whether the view's window is in front of the user.
    std::function<bool()> seen;
    // Whether the view is in a window on screen.
    std::function<bool()> on_screen;
  };

  // Downloads are saved into `folder`; `partials_list` is the program's list of the partial files under way.
  Downloads(WebKitWebContext* engine, DesktopNotifications& notifications, std::string folder,
            std::filesystem::path partials_list);
  ~Downloads();
  Downloads(const Downloads&) = delete;
  Downloads& operator=(const Downloads&) = delete;

  // From now on what `view` cannot show is saved, and its downloads are shown on `display`.
  void attach(WebKitWebView* view, Display display);
  // The view goes: what its shelf shows stops if still arriving, and no partial file stays behind.
  void detach(WebKitWebView* view);
  // `from` goes because its page turned out to be a download (a popup opened for that alone): its
  // downloads go on, shown by `to` from now on, and its detaching stops none of them.
  void hand_over(WebKitWebView* from, WebKitWebView* to);
  // The user put an ended download out of sight.
  void dismiss(const Download& download);
  // Downloads what `address` names for `view` ("Save Link As…"), asking the user where first.
  void save_as(WebKitWebView* view, const std::string& address);

 private:
  struct Attached {
    WebKitWebView* view;
    Display display;
  };
  struct Item {
    std::unique_ptr<Download> download;
    WebKitWebView* view;                // compared only: the view may be gone
    WebKitWebView* shown_by = nullptr;  // the view whose shelf shows it, once chosen
    bool end_told = false;
  };

  void started(WebKitDownload* download);
  void changed(Item& item);
  const Attached* display_for(Item& item);

  WebKitWebContext* engine_;
  DesktopNotifications& notifications_;
  std::string folder_;
  PartialDownloads partials_;
  std::vector<Attached> views_;
  std::vector<Item> items_;
  std::vector<GObjectPtr<WebKitDownload>> to_ask_;  // "Save As" downloads the engine has not started yet
  unsigned forget_unnamed_ = 0;  // drops the "Save As" downloads the user cancelled
};

}  // namespace pelto
