#pragma once

#include <functional>
#include <memory>
#include <optional>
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
class FileDrops;
class FindBar;
class FullScreenHint;
class LeavePrompt;
class NavigationGuard;
class OriginBar;
class PageProcessChannel;
class PageRecovery;
class PermissionPrompt;
class PopupWindows;
class SignInPrompt;
class SitePermissionsDialog;
class UnreadCount;
class UnresponsiveBar;

// Where a bar sits in a view's frame.
enum class BarEdge { top, bottom };

// The order of the bars at one edge, first nearest the window's top: what site this is comes
// before anything about the page. A bar placed with the order of one already there comes after it.
namespace bar_order {
inline constexpr int origin = 0;
inline constexpr int sign_in = 10;
inline constexpr int link_question = 20;
inline constexpr int permission = 30;
inline constexpr int unresponsive = 40;
inline constexpr int find = 50;
inline constexpr int downloads = 0;  // at the bottom edge
}  // namespace bar_order

// One web view in its frame: the bars and prompts around it (another site's page, a sign-in, a link
// for another program, a permission, find, an unresponsive page, downloads) and every behaviour the
// program adds around the engine's view. A window holds the main view; a popup window holds a
// popup's view, which gets the behaviours that fit a page opened by the site: no problem page,
// permission prompts, unread count or popups of its own.
//
// Every bar comes in through place_bar, and the frame holds them all: none of them can widen the
// window (the window's size is the user's alone), and when one closes with the keyboard in it the
// keyboard goes back to the page.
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

  // Asks each page of the main view and of its popups that holds unsaved work, one after the
  // other, whether it may go; `close` runs once all have let go, and not at all when the user
  // chose to stay. Nothing closes before every page has been asked.
  void ask_before_closing(std::function<void()> close);

  // Puts `bar` (a widget of the program's own, shown or hidden) at `edge` of the frame, among the
  // bars there by `order` (see bar_order). The frame keeps it until the view goes, and takes it
  // down with the window; a bar is placed once and shown and hidden as needed.
  void place_bar(BarEdge edge, GtkWidget* bar, int order);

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
  void attach_common_behaviours(bool main_view, std::function<void()> no_site_page);
  // Asks the popups from `next` on, then the main view's own page.
  void ask_in_turn(std::vector<std::weak_ptr<WebView>> popups, std::size_t next, std::function<void()> close);
  // A popup's Ctrl+W and close button: its page is asked first.
  void close_popup();
  // An address of the program's own pages may be given relative to the local origin.
  std::string absolute_address(const std::string& address) const;
  void carry_out(BrowserAction action);
  DownloadShelf& shelf();
  ExternalLinkPrompt& external_link_prompt();
  // The window is going: what shows dialogs over it or marks it lets go of it now.
  void window_destroyed();
  void watch_focus_of(GtkWidget* toplevel);
  void keyboard_lost();
  void remove_bars();
  int scale_factor() const;
  // Under the main view's first page: the description's theme when it chose one, else the desktop's.
  void paint_background_for_theme(std::optional<Theme> chosen);
  void paint_background();

  ViewServices& services_;
  GObjectPtr<WebKitWebView> view_;
  GtkWidget* frame_ = nullptr;        // owned by the window it is put in
  GtkWidget* top_bars_ = nullptr;     // above the view
  GtkWidget* over_view_ = nullptr;    // what stands over the page without moving it
  GtkWidget* bottom_bars_ = nullptr;  // below the view
  struct PlacedBar {
    BarEdge edge;
    int order;
    GObjectPtr<GtkWidget> widget;
  };
  std::vector<PlacedBar> bars_;  // in the order they are shown at each edge
  GtkWidget* focus_window_ = nullptr;  // the window whose keyboard focus is watched
  unsigned focus_return_ = 0;          // an idle source that gives the keyboard back to the page
  EventListener listener_;
  WindowActions window_actions_;
  std::string site_address_;  // the main view's start address
  std::unique_ptr<PageProcessChannel> page_process_;  // requests of the site's frames, messages to the page
  std::unique_ptr<NavigationGuard> navigation_guard_;
  std::unique_ptr<ExternalLinkPrompt> external_link_prompt_;  // made on the first link for another program
  std::unique_ptr<OriginBar> origin_bar_;
  std::unique_ptr<SignInPrompt> sign_in_prompt_;
  std::unique_ptr<LeavePrompt> leave_prompt_;
  bool popup_ = false;
  std::optional<Theme> chosen_theme_;
  bool first_page_committed_ = false;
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
  std::vector<std::weak_ptr<WebView>> popup_frames_;  // in the order they opened
  std::unique_ptr<UnreadCount> unread_count_;
  std::unique_ptr<FileDrops> file_drops_;
};

}  // namespace pelto
