#include "gtk/window.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cmath>

#include "gtk/application.hpp"
#include "gtk/glib_ptr.hpp"
#include "gtk/web_context.hpp"

namespace pelto {
namespace {

int logical(double value) { return static_cast<int>(std::lround(value)); }

// Physical to logical with floor division, so that negative positions round the same way as
// positive ones.
int to_logical(std::int64_t physical, int scale) {
  auto q = physical / scale;
  if (physical % scale != 0 && physical < 0) --q;
  return static_cast<int>(q);
}

PhysicalRect to_physical(const GdkRectangle& r, int scale) {
  return {r.x * scale, r.y * scale, static_cast<std::uint32_t>(r.width * scale),
          static_cast<std::uint32_t>(r.height * scale)};
}

MonitorInfo describe(GdkMonitor* monitor) {
  GdkRectangle bounds, area;
  gdk_monitor_get_geometry(monitor, &bounds);
  gdk_monitor_get_workarea(monitor, &area);
  const int s = gdk_monitor_get_scale_factor(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  return {model ? model : "", to_physical(bounds, s), to_physical(area, s), s};
}

std::string start_address(const std::string& url) {
  // A relative address names a page of the local bundle.
  if (g_uri_peek_scheme(url.c_str())) return url;
  std::string path = url.starts_with('/') ? url : "/" + url;
  return std::string(WebContext::local_origin) + path;
}

WebKitWebView* make_web_view(App& app, const WindowDescription& d, const std::vector<std::string>& scripts) {
  auto content = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  for (const auto& source : scripts) {
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content.get(), script);
    webkit_user_script_unref(script);
  }

  auto settings = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
  // Developer tools stay off whatever the description says: the program shows no inspector.
  webkit_settings_set_enable_developer_extras(settings.get(), FALSE);
  webkit_settings_set_enable_javascript(settings.get(), !d.javascript_disabled);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings.get(), FALSE);
  webkit_settings_set_media_playback_requires_user_gesture(settings.get(), FALSE);
  if (d.user_agent) webkit_settings_set_user_agent(settings.get(), d.user_agent->c_str());

  auto policies = GObjectPtr<WebKitWebsitePolicies>::adopt(
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app.web_context().get(),
                                            "user-content-manager", content.get(), "settings", settings.get(),
                                            "website-policies", policies.get(), "is-ephemeral", d.incognito,
                                            nullptr));
  if (d.transparent) {
    GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &clear);
  }
  return view;
}

std::vector<std::string> dropped_paths(GtkSelectionData* data) {
  std::vector<std::string> paths;
  gchar** uris = gtk_selection_data_get_uris(data);
  for (gchar** uri = uris; uri && *uri; ++uri) {
    GCharPtr path(g_filename_from_uri(*uri, nullptr, nullptr));
    if (path) paths.emplace_back(path.get());
  }
  g_strfreev(uris);
  return paths;
}

}  // namespace

void Window::on_drop_data(GtkWidget* widget, GdkDragContext* context, int x, int y, GtkSelectionData* data,
                          unsigned, unsigned time, Window* self) {
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  gtk_drag_finish(context, TRUE, FALSE, time);
  const int s = self->scale_factor();
  self->dispatch(window_event::DragDropped{dropped_paths(data), PhysicalPosition{x * s, y * s}});
}

Window::Window(App& app, const WindowDescription& d, std::vector<std::string> initialization_scripts)
    : app_(app), description_(d), label_(d.label) {
  web_view_ = make_web_view(app, d, initialization_scripts);

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* w = GTK_WINDOW(window_);
  gtk_window_set_title(w, d.title.c_str());
  gtk_window_set_default_size(w, logical(d.width), logical(d.height));
  gtk_window_set_resizable(w, d.resizable);
  gtk_window_set_decorated(w, d.decorations);
  gtk_window_set_deletable(w, d.closable);
  gtk_window_set_skip_taskbar_hint(w, d.skip_taskbar);
  gtk_window_set_keep_above(w, d.always_on_top);
  gtk_window_set_keep_below(w, d.always_on_bottom);
  gtk_window_set_accept_focus(w, TRUE);
  apply_size_limits();
  if (d.center) gtk_window_set_position(w, GTK_WIN_POS_CENTER);
  if (d.x && d.y) gtk_window_move(w, logical(*d.x), logical(*d.y));
  if (d.maximized) gtk_window_maximize(w);
  if (d.fullscreen) gtk_window_fullscreen(w);

  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(web_view_));
  gtk_widget_show(GTK_WIDGET(web_view_));
  connect_signals();
  if (d.drag_drop_enabled) take_over_file_drops();

  webkit_web_view_load_uri(web_view_, start_address(d.url).c_str());
  if (d.visible) show();
}

Window::~Window() {
  if (limits_fallback_) g_source_remove(limits_fallback_);
  if (window_) gtk_widget_destroy(window_);
}

GtkWindow* Window::gtk_window() const { return GTK_WINDOW(window_); }

void Window::apply_size_limits() {
  const auto& d = description_;
  GdkGeometry hints{};
  int flags = 0;
  if (d.min_width || d.min_height) {
    hints.min_width = logical(d.min_width.value_or(0));
    hints.min_height = logical(d.min_height.value_or(0));
    flags |= GDK_HINT_MIN_SIZE;
  }
  // A maximum size would also clamp full screen on monitors larger than the limit, so it is
  // lifted while the window is full screen.
  if ((d.max_width || d.max_height) && !fullscreen_ && !fullscreen_requested_) {
    hints.max_width = d.max_width ? logical(*d.max_width) : G_MAXSHORT;
    hints.max_height = d.max_height ? logical(*d.max_height) : G_MAXSHORT;
    flags |= GDK_HINT_MAX_SIZE;
  }
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, flags ? &hints : nullptr,
                                static_cast<GdkWindowHints>(flags));
}

bool Window::fits_size_limits(int width, int height) const {
  const auto& d = description_;
  return (!d.max_width || width <= logical(*d.max_width)) && (!d.max_height || height <= logical(*d.max_height));
}

// When full screen ends, the window manager's state change can arrive before the size it restores.
// A maximum size set in between would make GTK ask for the full-screen size cut down to the limit,
// and the window would come back as large as allowed instead of as it was. So the limit returns
// with the first size that fits it, or after a moment if the restored size does not.
void Window::restore_size_limits_when_fitting(int width, int height) {
  if (!fits_size_limits(width, height)) {
    if (!limits_fallback_) {
      limits_fallback_ = g_timeout_add(1000, +[](gpointer data) -> gboolean {
        auto* self = static_cast<Window*>(data);
        self->limits_fallback_ = 0;
        if (self->window_) self->apply_size_limits();
        return G_SOURCE_REMOVE;
      }, this);
    }
    return;
  }
  if (limits_fallback_) g_source_remove(limits_fallback_);
  limits_fallback_ = 0;
  apply_size_limits();
}

void Window::connect_signals() {
  // Before GTK's own handler: it returns TRUE, which would stop a handler connected after it.
  g_signal_connect(window_, "configure-event", G_CALLBACK(+[](GtkWidget*, GdkEvent* event, Window* self) {
                     if (self->limits_fallback_ && !self->fullscreen_)
                       self->restore_size_limits_when_fitting(event->configure.width, event->configure.height);
                     self->report_geometry();
                     return FALSE;
                   }),
                   this);
  g_signal_connect(window_, "window-state-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventWindowState* event, Window* self) {
                     self->on_state_changed(event->new_window_state);
                     return FALSE;
                   }),
                   this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, Window* self) {
                     self->focused_ = true;
                     self->dispatch(window_event::Focused{true});
                     return FALSE;
                   }),
                   this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, Window* self) {
                     self->focused_ = false;
                     self->dispatch(window_event::Focused{false});
                     return FALSE;
                   }),
                   this);
  g_signal_connect(window_, "notify::scale-factor", G_CALLBACK(+[](GObject*, GParamSpec*, Window* self) {
                     self->dispatch(window_event::ScaleFactorChanged{self->scale_factor()});
                     self->report_geometry();
                   }),
                   this);
  g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, Window* self) {
                     self->window_ = nullptr;
                     self->web_view_ = nullptr;
                     // Off the open windows first, so that no listener reaches this one through the app.
                     self->app_.window_destroyed(self);
                     self->dispatch(window_event::Destroyed{});
                   }),
                   this);
  // A crashed page process leaves the last frame on screen and nothing responds: load the page again.
  g_signal_connect(web_view_, "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
                     webkit_web_view_reload(view);
                   }),
                   nullptr);
}

void Window::take_over_file_drops() {
  // The page gets no drag events and the view never navigates to a dropped file: the drop is
  // reported to the window's listeners instead.
  g_signal_connect(web_view_, "drag-motion",
                   G_CALLBACK(+[](GtkWidget*, GdkDragContext* context, gint x, gint y, guint time, Window* self) {
                     gdk_drag_status(context, GDK_ACTION_COPY, time);
                     const int s = self->scale_factor();
                     self->dispatch(window_event::DragOver{PhysicalPosition{x * s, y * s}});
                     return TRUE;
                   }),
                   this);
  g_signal_connect(web_view_, "drag-leave", G_CALLBACK(+[](GtkWidget* widget, GdkDragContext*, guint, Window* self) {
                     g_signal_stop_emission_by_name(widget, "drag-leave");
                     self->dispatch(window_event::DragLeft{});
                   }),
                   this);
  g_signal_connect(web_view_, "drag-drop",
                   G_CALLBACK(+[](GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, Window*) {
                     GdkAtom uri_list = gdk_atom_intern_static_string("text/uri-list");  // NOLINT
                     if (g_list_find(gdk_drag_context_list_targets(context), uri_list))
                       gtk_drag_get_data(widget, context, uri_list, time);
                     else
                       gtk_drag_finish(context, FALSE, FALSE, time);
                     return TRUE;
                   }),
                   this);
  g_signal_connect(web_view_, "drag-data-received", G_CALLBACK(+on_drop_data), this);
}

void Window::on_state_changed(unsigned state) {
  state_ = state;
  const bool fullscreen = state & GDK_WINDOW_STATE_FULLSCREEN;
  if (fullscreen == fullscreen_) return;
  fullscreen_ = fullscreen;
  if (fullscreen) {
    apply_size_limits();
  } else {
    fullscreen_requested_ = false;
    int width = 0;
    int height = 0;
    gtk_window_get_size(GTK_WINDOW(window_), &width, &height);
    restore_size_limits_when_fitting(width, height);
  }
  // The resize that goes with it may already have been reported while the old state still held:
  // report the size again under the new state.
  dispatch(window_event::Resized{inner_size()});
}

void Window::report_geometry() {
  if (!window_) return;
  const PhysicalSize size = inner_size();
  const PhysicalPosition position = outer_position();
  const bool first = !have_geometry_;
  have_geometry_ = true;
  if (first || size != last_size_) {
    last_size_ = size;
    dispatch(window_event::Resized{size});
  }
  if (first || position != last_position_) {
    last_position_ = position;
    dispatch(window_event::Moved{position});
  }
}

void Window::dispatch(const WindowEvent& event) {
  for (const auto& listener : listeners_) listener(event);
}

void Window::show() { gtk_widget_show(window_); }

void Window::set_focus() { gtk_window_present(GTK_WINDOW(window_)); }

void Window::set_fullscreen(bool fullscreen) {
  if (fullscreen) {
    fullscreen_requested_ = true;  // lift the size limit before the window manager sizes the window
    apply_size_limits();
    gtk_window_fullscreen(GTK_WINDOW(window_));
  } else {
    fullscreen_requested_ = false;
    gtk_window_unfullscreen(GTK_WINDOW(window_));
  }
}

void Window::set_size(PhysicalSize size) {
  const int s = scale_factor();
  // GTK refuses a size of zero; the size limits raise it to the minimum anyway.
  const int width = std::max(1, static_cast<int>(std::min<std::uint64_t>(size.width / s, G_MAXSHORT)));
  const int height = std::max(1, static_cast<int>(std::min<std::uint64_t>(size.height / s, G_MAXSHORT)));
  gtk_window_resize(GTK_WINDOW(window_), width, height);
}

void Window::set_position(PhysicalPosition position) {
  const int s = scale_factor();
  gtk_window_move(GTK_WINDOW(window_), to_logical(position.x, s), to_logical(position.y, s));
}

void Window::center() {
  GtkWindow* w = GTK_WINDOW(window_);
  if (!gtk_widget_get_mapped(window_)) {
    gtk_window_set_position(w, GTK_WIN_POS_CENTER);
    return;
  }
  GdkWindow* gdk = gtk_widget_get_window(window_);
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_window_get_display(gdk), gdk);
  GdkRectangle area, frame;
  gdk_monitor_get_workarea(monitor, &area);
  gdk_window_get_frame_extents(gdk, &frame);
  gtk_window_move(w, area.x + (area.width - frame.width) / 2, area.y + (area.height - frame.height) / 2);
}

bool Window::is_fullscreen() const { return fullscreen_; }
bool Window::is_visible() const { return window_ && gtk_widget_get_visible(window_); }
bool Window::is_focused() const { return focused_; }
bool Window::is_maximized() const { return state_ & GDK_WINDOW_STATE_MAXIMIZED; }
bool Window::is_minimized() const { return state_ & GDK_WINDOW_STATE_ICONIFIED; }
int Window::scale_factor() const { return window_ ? gtk_widget_get_scale_factor(window_) : 1; }

PhysicalSize Window::inner_size() const {
  int w = 0, h = 0;
  gtk_window_get_size(GTK_WINDOW(window_), &w, &h);
  const int s = scale_factor();
  return {static_cast<std::uint32_t>(w * s), static_cast<std::uint32_t>(h * s)};
}

PhysicalSize Window::outer_size() const {
  GdkWindow* gdk = gtk_widget_get_window(window_);
  if (!gdk) return inner_size();
  GdkRectangle frame;
  gdk_window_get_frame_extents(gdk, &frame);
  const int s = scale_factor();
  return {static_cast<std::uint32_t>(frame.width * s), static_cast<std::uint32_t>(frame.height * s)};
}

PhysicalPosition Window::inner_position() const {
  GdkWindow* gdk = gtk_widget_get_window(window_);
  int x = 0, y = 0;
  if (gdk) gdk_window_get_origin(gdk, &x, &y);
  const int s = scale_factor();
  return {x * s, y * s};
}

PhysicalPosition Window::outer_position() const {
  int x = 0, y = 0;
  gtk_window_get_position(GTK_WINDOW(window_), &x, &y);
  const int s = scale_factor();
  return {x * s, y * s};
}

std::string Window::title() const {
  const char* title = gtk_window_get_title(GTK_WINDOW(window_));
  return title ? title : "";
}

std::vector<MonitorInfo> Window::monitors() const {
  std::vector<MonitorInfo> result;
  GdkDisplay* display = gtk_widget_get_display(window_);
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i)
    result.push_back(describe(gdk_display_get_monitor(display, i)));
  return result;
}

std::optional<MonitorInfo> Window::current_monitor() const {
  GdkWindow* gdk = gtk_widget_get_window(window_);
  if (!gdk) return primary_monitor();
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(gtk_widget_get_display(window_), gdk);
  if (!monitor) return std::nullopt;
  return describe(monitor);
}

std::optional<MonitorInfo> Window::primary_monitor() const {
  GdkMonitor* monitor = gdk_display_get_primary_monitor(gtk_widget_get_display(window_));
  if (!monitor) return std::nullopt;
  return describe(monitor);
}

}  // namespace pelto
