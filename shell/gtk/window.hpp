#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/geometry.hpp"
#include "core/size_limit_gate.hpp"
#include "core/view/browser_keys.hpp"
#include "core/window_description.hpp"
#include "core/window_event.hpp"
#include "core/window_placement.hpp"
#include "gtk/base/picture_wait.hpp"
#include "gtk/view/view_services.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebView WebKitWebView;

namespace pelto {

class Window;
class WebView;

// What a window needs from the application that holds it.
struct WindowHost {
  ViewServices& views;
  // The window was destroyed: it is no longer open.
  std::function<void(Window*)> destroyed;
};

struct MonitorInfo {
  std::string name;
  PhysicalRect bounds;
  PhysicalRect work_area;
  int scale_factor = 1;
};

// A top-level window holding one web view. Sizes and positions crossing this interface are
// physical pixels; the window converts them with its scale factor.
class Window {
 public:
  using EventListener = std::function<void(const WindowEvent&)>;

  Window(WindowHost host, const WindowDescription& description, std::vector<std::string> initialization_scripts);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  const std::string& label() const { return label_; }
  const WindowDescription& description() const { return description_; }
  GtkWindow* gtk_window() const;
  // The engine's view; null once the window is destroyed.
  WebKitWebView* web_view() const;
  WebView& view() const { return *view_; }

  void show();
  void hide();
  void close();
  void set_focus();
  // Un-minimizes the window and raises it in front with the keyboard focus, as when the user
  // starts the program again.
  // `activation_token` is the launcher's, handed over by a later start; "" for none.
  void bring_forward(const std::string& activation_token = "");
  void set_fullscreen(bool fullscreen);
  void set_size(PhysicalSize size);
  void center();
  void set_position(PhysicalPosition position);
  void maximize();
  void unmaximize();
  void minimize();
  void unminimize();
  void set_title(const std::string& title);
  void set_resizable(bool resizable);
  void set_always_on_top(bool always_on_top);

  bool is_fullscreen() const;
  // Whether the windowing system lets the program place its window (X11), or places it itself
  // (Wayland).
  bool can_be_placed() const;
  // Whether the page holds the screen (a video's or an element's own full screen): the window is
  // full screen then for the page's sake, not the user's.
  bool page_holds_fullscreen() const { return page_fullscreen_; }
  bool is_visible() const;
  bool is_focused() const;
  bool is_maximized() const;
  bool is_minimized() const;
  bool is_always_on_top() const;
  bool is_closable() const;
  bool is_decorated() const;
  bool is_enabled() const;
  bool is_resizable() const;
  // Whether the title bar's maximize toggle does anything.
  bool is_maximizable() const;
  // "light" or "dark": the description's choice, else the desktop's.
  std::string theme() const;
  int scale_factor() const;
  PhysicalSize inner_size() const;
  PhysicalSize outer_size() const;
  PhysicalPosition inner_position() const;
  PhysicalPosition outer_position() const;
  // The pointer's place on the screen.
  PhysicalPosition cursor_position() const;
  std::string title() const;

  std::vector<MonitorInfo> monitors() const;
  std::optional<MonitorInfo> current_monitor() const;
  std::optional<MonitorInfo> primary_monitor() const;

  void on_event(EventListener listener) { listeners_.push_back(std::move(listener)); }

 private:
  void dispatch(const WindowEvent& event);
  void apply_size_limits();
  void carry_out(SizeLimitGate::Step step);
  void carry_out(WindowPlacement::Step step);
  void on_state_changed(unsigned state);
  void report_geometry_soon();
  void report_geometry();
  void connect_signals();
  // What the view's keys ask of the window.
  void view_asks(BrowserAction action);

  WindowHost host_;
  WindowDescription description_;
  std::string label_;
  GtkWidget* window_ = nullptr;  // owned by GTK's list of toplevels until destroyed
  std::unique_ptr<WebView> view_;
  bool page_fullscreen_ = false;
  bool pages_let_go_ = false;  // every page was asked before closing, and none kept the window
  std::vector<EventListener> listeners_;
  PhysicalSize last_size_;
  PhysicalPosition last_position_;
  bool have_geometry_ = false;
  SizeLimitGate size_limits_;
  unsigned limits_fallback_ = 0;  // timer of SizeLimitGate's fallback
  bool focused_ = false;
  unsigned state_ = 0;
  WindowPlacement placement_;
  PictureWait placement_wait_;  // on Wayland, until the compositor has placed the window
  unsigned placement_idle_ = 0;
  PictureWait picture_wait_;  // for the picture after a maximize
  unsigned geometry_report_ = 0;
};

}  // namespace pelto
