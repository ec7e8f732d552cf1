#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "gtk/base/glib_ptr.hpp"

typedef struct _GCancellable GCancellable;
typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace pelto {

struct ForeignOrigin;
class UrlScope;

// While the view shows a page of another site than the one it was made for, a bar above the page
// names that site, so that no page can pass for the program's own (a sign-in form of a look-alike
// host, a page a popup sent the window to). It offers to open the page in the browser and to go
// back to the site's last page. The bar goes when the view is on the site again; it is made the
// first time it is needed.
class OriginBar {
 public:
  using Placement = std::function<void(GtkWidget* bar)>;
  // Going back when the view's history holds no page of the site.
  using NoSitePage = std::function<void()>;

  // `site_address` is the start address; `local_scheme` that of the program's own pages, which
  // are never another site. `place` puts the bar at the top of the view's frame, once.
  OriginBar(WebKitWebView* view, std::string site_address, std::string local_scheme, const UrlScope& link_scope,
            Placement place, NoSitePage no_site_page);
  ~OriginBar();
  OriginBar(const OriginBar&) = delete;
  OriginBar& operator=(const OriginBar&) = delete;

 private:
  void page_committed();
  void decide(const std::string& uri, std::string_view made_by);
  void ask_maker();
  void maker_told(const std::string& made_by);
  bool is_site_page(const char* uri) const;
  void show(const ForeignOrigin& foreign, bool offer_browser);
  void hide();
  void open_in_browser();
  void back_to_site();

  WebKitWebView* view_;
  std::string site_address_;
  std::string local_scheme_;
  const UrlScope& link_scope_;
  Placement place_;
  NoSitePage no_site_page_;
  // The engine is asked whose document the "about:" page shown is; cancelled by the next page.
  GObjectPtr<GCancellable> maker_asked_;
  GObjectPtr<GtkWidget> bar_;
  GtkWidget* domain_label_ = nullptr;
  GtkWidget* not_secure_label_ = nullptr;
  GtkWidget* origin_label_ = nullptr;
  GtkWidget* browser_button_ = nullptr;
};

// The registrable domain of `host` from the public-suffix data of the network library, in ASCII;
// "" for a host that has none (an IP address, "localhost").
std::string base_domain(std::string_view host);

}  // namespace pelto
