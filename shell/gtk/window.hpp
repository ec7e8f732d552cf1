#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/window_description.hpp"
#include "core/window_event.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebView WebKitWebView;
typedef union _GdkEvent GdkEvent;
typedef struct _GdkDragContext GdkDragContext;
typedef struct _GtkSelectionData GtkSelectionData;

namespace pelto {

class App;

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

  Window(App& app, const WindowDescription& description, std::vector<std::string> initialization_scripts);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  const std::string& label() const { return label_; }
  GtkWindow* gtk_window() const;
  WebKitWebView* web_view() const { return web_view_; }

  void show();
  void set_focus();
  void set_fullscreen(bool fullscreen);
  void set_size(PhysicalSize size);
  void center();
  void set_position(PhysicalPosition position);

  bool is_fullscreen() const;
  bool is_visible() const;
  bool is_focused() const;
  bool is_maximized() const;
  bool is_minimized() const;
  int scale_factor() const;
  PhysicalSize inner_size() const;
  PhysicalSize outer_size() const;
  PhysicalPosition inner_position() const;
  PhysicalPosition outer_position() const;
  std::string title() const;
  const WindowDescription& description() const { return description_; }

  std::vector<MonitorInfo> monitors() const;
  std::optional<MonitorInfo> current_monitor() const;
  std::optional<MonitorInfo> primary_monitor() const;

  void on_event(EventListener listener) { listeners_.push_back(std::move(listener)); }

 private:
  void dispatch(const WindowEvent& event);
  void apply_size_limits();
  bool fits_size_limits(int width, int height) const;
  void restore_size_limits_when_fitting(int width, int height);
  void on_state_changed(unsigned state);
  void report_geometry();
  void connect_signals();
  void take_over_file_drops();
  static void on_drop_data(GtkWidget* widget, GdkDragContext* context, int x, int y, GtkSelectionData* data,
                           unsigned info, unsigned time, Window* self);

  App& app_;
  WindowDescription description_;
  std::string label_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* web_view_ = nullptr;
  std::vector<EventListener> listeners_;
  PhysicalSize last_size_;
  PhysicalPosition last_position_;
  bool have_geometry_ = false;
  bool fullscreen_ = false;            // as the window manager last reported it
  bool fullscreen_requested_ = false;  // asked for, not yet confirmed
  unsigned limits_fallback_ = 0;  // while full screen has ended but the restored size is not in yet
  bool focused_ = false;
  unsigned state_ = 0;
};

}  // namespace pelto
