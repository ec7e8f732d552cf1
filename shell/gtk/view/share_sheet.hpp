#pragma once

#include <functional>
#include <string>

#include "core/bridge/web_share.hpp"
#include "gtk/base/glib_ptr.hpp"
#include "gtk/view/page_process_channel.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace pelto {

class UrlScope;

// The share sheet that navigator.share shows, in a bar of the view's frame above the page: what
// the page shares (its title, its address), and what the user may do with it: Copy Link (the
// address on the clipboard), Send by Email (to the desktop's mail program), Open in Browser (as
// the link opener's scope allows, as the context menu does). The page's call resolves when the
// user picks one and rejects with AbortError when the sheet closes otherwise: Cancel, Escape, the
// page going. One share at a time: a request while the sheet is up is refused.
class ShareSheet {
 public:
  using Placement = std::function<void(GtkWidget* bar)>;

  // `place` puts the bar above the page, once, when the first share shows it.
  ShareSheet(WebKitWebView* view, const UrlScope& link_scope, Placement place);
  ~ShareSheet();
  ShareSheet(const ShareSheet&) = delete;
  ShareSheet& operator=(const ShareSheet&) = delete;

  // A "share" request of the site's page, its arguments as the page's module sends them.
  void ask(PageProcessChannel::Request request);

 private:
  void build();
  void pick(GtkWidget* button);
  // Closes the sheet and answers the page: resolved, or rejected with AbortError.
  void finish(bool shared);

  WebKitWebView* view_;
  const UrlScope& link_scope_;
  Placement place_;
  GObjectPtr<GtkWidget> bar_;
  GtkWidget* heading_ = nullptr;
  GtkWidget* detail_ = nullptr;
  GtkWidget* copy_link_ = nullptr;
  GtkWidget* copy_text_ = nullptr;
  GtkWidget* email_ = nullptr;
  GtkWidget* browser_ = nullptr;
  GtkWidget* cancel_ = nullptr;
  SharedItem item_;
  ShareChoices choices_;
  PageProcessChannel::Reply reply_;  // set while the sheet is up
};

}  // namespace pelto
