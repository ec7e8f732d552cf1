#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/geometry.hpp"
#include "core/view/browser_keys.hpp"
#include "core/window_description.hpp"
#include "core/window_event.hpp"
#include "gtk/glib_ptr.hpp"
#include "gtk/view/view_services.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _GdkEventKey GdkEventKey;

namespace pelto {

class BrowserKeys;
class ContextMenu;
class DownloadShelf;
class ExternalLinkPrompt;
class FindBar;
class FullScreenHint;
class NavigationGuard;
class OriginBar;
class PageRecovery;
class PermissionPrompt;
class PopupWindows;
class SignInPrompt;
class SitePermissionsDialog;
class UnreadCount;
class UnresponsiveBar;

// One web view in its frame: the bars above it (another site's page, find, an unresponsive page)
// and the download
// shelf below, and every behaviour the program adds around the engine's view. A window holds the
// main view; a popup window holds a popup's view, which gets the behaviours that fit a page
// opened by the site: no problem page, permission prompts, unread count or popups of its own.
class WebView {
 public:
  using EventListener = std::function<void(const WindowEvent&)>;
  // What the view's keys ask of its window (full screen).
  using WindowActions = std::function<void(BrowserAction)>;

  // The main view. `scripts` run in every frame of every document, before the page's own scripts.
  // Drag events that the view takes over are given to `listener`.
  WebView(ViewServices& services, const WindowDescription& description, const std::vector<std::string>& scripts,
          EventListener listener, WindowActions window_actions);
  // The frame of a popup's view, which the engine made for a page's window.open from the view
  // whose start address is `site_address`.
  WebView(ViewServices& services, WebKitWebView* popup_view, std::string site_address, WindowActions window_actions);
  ~WebView();
  WebView(const WebView&) = delete;
  WebView& operator=(const WebView&) = delete;

  WebKitWebView* get() const { return view_.get(); }
  // What the window holds: the view with its bars.
  GtkWidget* widget() const { return frame_; }

  // Loads `address`; a relative address names a page of the local origin.
  void load(const std::string& address);
  void find();
  bool bar_key(const GdkEventKey* event);
  bool close_bar_holding(GtkWidget* focus);
  void move_focus(bool forward);
  void print();

  // Where the view sits in its window's client area, and its size, in physical pixels.
  PhysicalPosition position() const;
  PhysicalSize size() const;
  // Opens or closes the inspector where the view's settings allow developer tools.
  void toggle_developer_tools();

 private:
  void build_frame();
  // `no_site_page` is what going back to the site does when the history holds none of its pages.
  void attach_common_behaviours(std::function<void()> no_site_page);
  // An address of the program's own pages may be given relative to the local origin.
  std::string absolute_address(const std::string& address) const;
  void carry_out(BrowserAction action);
  DownloadShelf& shelf();
  ExternalLinkPrompt& external_link_prompt();
  // The window is going: what shows dialogs over it or marks it lets go of it now.
  void window_destroyed();
  void take_over_file_drops();
  int scale_factor() const;

  ViewServices& services_;
  GObjectPtr<WebKitWebView> view_;
  GtkWidget* frame_ = nullptr;        // owned by the window it is put in
  GtkWidget* top_bars_ = nullptr;     // above the view
  GtkWidget* over_view_ = nullptr;    // what stands over the page without moving it
  GtkWidget* bottom_bars_ = nullptr;  // below the view
  EventListener listener_;
  WindowActions window_actions_;
  std::string site_address_;  // the main view's start address
  std::unique_ptr<NavigationGuard> navigation_guard_;
  std::unique_ptr<ExternalLinkPrompt> external_link_prompt_;  // made on the first link for another program
  std::unique_ptr<OriginBar> origin_bar_;
  std::unique_ptr<SignInPrompt> sign_in_prompt_;
  std::unique_ptr<BrowserKeys> browser_keys_;
  std::unique_ptr<ContextMenu> context_menu_;
  std::unique_ptr<FindBar> find_bar_;     // made on first use
  std::unique_ptr<FullScreenHint> fullscreen_hint_;
  std::unique_ptr<DownloadShelf> shelf_;  // made on the first download
  bool downloads_attached_ = false;
  // The main view's alone.
  std::unique_ptr<PageRecovery> recovery_;
  std::unique_ptr<UnresponsiveBar> unresponsive_bar_;
  std::unique_ptr<PermissionPrompt> permission_prompt_;
  std::unique_ptr<SitePermissionsDialog> site_permissions_dialog_;
  std::unique_ptr<PopupWindows> popups_;
  std::unique_ptr<UnreadCount> unread_count_;
};

}  // namespace pelto
