#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/geometry.hpp"
#include "core/window_description.hpp"
#include "core/window_event.hpp"
#include "gtk/glib_ptr.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkBox GtkBox;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitWebContext WebKitWebContext;

namespace pelto {

class NavigationGuard;
class PageRecovery;
class SignInPrompt;
class UnresponsiveBar;

// The web view of one window: its settings, page scripts and the behaviours the program adds
// around the engine (file drops, the problem page and recovery, the unresponsive-page bar, the
// sign-in dialog).
class WebView {
 public:
  using EventListener = std::function<void(const WindowEvent&)>;

  // `scripts` run in every frame of every document, before the page's own scripts. Drag events
  // that the view takes over are given to `listener`.
  WebView(WebKitWebContext* context, const WindowDescription& description, const std::vector<std::string>& scripts,
          EventListener listener);
  ~WebView();
  WebView(const WebView&) = delete;
  WebView& operator=(const WebView&) = delete;

  WebKitWebView* get() const { return view_.get(); }
  // What the window holds: the view, with room above it for the bars of its behaviours.
  GtkWidget* widget() const;

  // Loads `address`; a relative address names a page of the local origin.
  void load(const std::string& address);

  // Where the view sits in its window's client area, and its size, in physical pixels.
  PhysicalPosition position() const;
  PhysicalSize size() const;
  // Opens or closes the inspector where the view's settings allow developer tools.
  void toggle_developer_tools();

 private:
  void take_over_file_drops();
  int scale_factor() const;

  GObjectPtr<WebKitWebView> view_;
  GtkWidget* frame_ = nullptr;  // owned by the window it is put in
  EventListener listener_;
  std::unique_ptr<NavigationGuard> navigation_guard_;
  std::unique_ptr<PageRecovery> recovery_;
  std::unique_ptr<UnresponsiveBar> unresponsive_bar_;
  std::unique_ptr<SignInPrompt> sign_in_prompt_;
};

}  // namespace pelto
