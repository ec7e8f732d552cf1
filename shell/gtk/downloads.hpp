#pragma once

#include <functional>
#include <memory>
#include <vector>

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkBox GtkBox;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitDownload WebKitDownload;

namespace pelto {

// Saves what the view cannot show, links with a `download` attribute and blob: or data:
// downloads into the user's Downloads folder, under a safe name that replaces no file; the page
// stays. A shelf at the bottom of `layout`, made on the first download, shows each one.
class Downloads {
 public:
  // `focused` tells whether the window has the focus: a download that ends without it is announced
  // by a desktop notification.
  Downloads(GtkBox* layout, WebKitWebView* view, std::function<bool()> focused);
  ~Downloads();
  Downloads(const Downloads&) = delete;
  Downloads& operator=(const Downloads&) = delete;

  struct Item;

 private:
  void started(WebKitDownload* download);
  GtkWidget* shelf();
  void drop(Item* item);

  GtkBox* layout_;
  WebKitWebView* view_;
  std::function<bool()> focused_;
  GtkWidget* shelf_ = nullptr;
  std::vector<std::unique_ptr<Item>> items_;
};

}  // namespace pelto
