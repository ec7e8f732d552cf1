/*
 * Runs one top-level GTK window around a WebView and turns what GTK reports into WindowEvents for
 * the listeners. Callers give and get physical pixels while GTK works in logical units, so sizes
 * and positions pass through the scale factor on the way in and out. Two state machines,
 * size_limits_ and placement_, are told of requests and signals; they answer with steps, and the
 * two carry_out overloads turn those steps into GTK calls. Size and position are reported from an
 * idle callback, after the signals that changed them. window_ becomes null once GTK destroys the
 * window, while this object and its view may live on.
 */
#include "gtk/window.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <utility>

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include "gtk/base/glib_ptr.hpp"
#include "gtk/view/web_view.hpp"

namespace pelto {
namespace {

// Rounds to the nearest unit, halves away from zero: 800.5 gives 801.
int logical(double value) { return static_cast<int>(std::lround(value)); }

// Keeps "no limit" apart from a limit of 0.
std::optional<int> logical(const std::optional<double>& value) {
  if (!value) return std::nullopt;
  return logical(*value);
}

// Physical to logical with floor division, so that negative positions round the same way as
// positive ones.
int to_logical(std::int64_t physical, int scale) {
  // Division truncates toward zero, so a negative value with a remainder needs one less: -3 at
  // scale 2 gives -1, remainder -1, and becomes -2, while -4 divides evenly and stays -2. The
  // scale must be positive.
  auto q = physical / scale;
  if (physical % scale != 0 && physical < 0) --q;
  return static_cast<int>(q);
}

// The origin stays signed, because a monitor left of or above the first one has negative
// coordinates; only the size becomes unsigned.
PhysicalRect to_physical(const GdkRectangle& r, int scale) {
  return {r.x * scale, r.y * scale, static_cast<std::uint32_t>(r.width * scale),
          static_cast<std::uint32_t>(r.height * scale)};
}

WindowPlacement::Placer placer_of(GdkDisplay* display) {
#ifdef GDK_WINDOWING_X11
  // Asked at run time, since one GTK build can hold both the X11 and the Wayland backend.
  if (GDK_IS_X11_DISPLAY(display)) return WindowPlacement::Placer::window_manager;
#endif
  (void)display;
  return WindowPlacement::Placer::compositor;
}

// The monitor must not be null: both rectangles start uninitialized and are filled only by the
// calls below. Each monitor is converted with its own scale, not the window's.
MonitorInfo describe(GdkMonitor* monitor) {
  GdkRectangle bounds, area;
  gdk_monitor_get_geometry(monitor, &bounds);
  gdk_monitor_get_workarea(monitor, &area);
  const int s = gdk_monitor_get_scale_factor(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  return {model ? model : "", to_physical(bounds, s), to_physical(area, s), s};
}

}  // namespace

// Settings made here, before the window is shown, are kept by GTK and take effect when it appears.
// The view comes first because the window takes in its widget and connect_signals attaches to its
// engine view.
Window::Window(WindowHost host, const WindowDescription& d, std::vector<std::string> initialization_scripts)
    : host_(std::move(host)),
      description_(d),
      label_(d.label),
      size_limits_(logical(d.max_width), logical(d.max_height)),
      placement_(placer_of(gdk_display_get_default())) {
  view_ = std::make_unique<WebView>(
      host_.views, d, initialization_scripts, [this](const WindowEvent& event) { dispatch(event); },
      [this](BrowserAction action) { view_asks(action); });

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
  // Has to come before maximize(), whose step may set the hints again without the maximum.
  apply_size_limits();
  if (d.center) gtk_window_set_position(w, GTK_WIN_POS_CENTER);
  // A position counts only when both coordinates are given; one alone is ignored.
  if (d.x && d.y) gtk_window_move(w, logical(*d.x), logical(*d.y));
  if (d.maximized) maximize();
  if (d.fullscreen) gtk_window_fullscreen(w);

  gtk_container_add(GTK_CONTAINER(window_), view_->widget());
  // Connected before the window can be shown, so that its first size and state events are not
  // missed.
  connect_signals();

  // The page first: the engine starts its processes for it, which takes longest, while the window
  // gets ready to be placed (on Wayland it speaks with the compositor for that).
  view_->load(d.url);
  // Comes before show(), so that a wait for the window's first pictures is in place when drawing
  // starts.
  carry_out(placement_.created());
  if (d.visible) show();
}

Window::~Window() {
  // These sources hold a bare pointer to this object and would call into freed memory if they
  // outlived it. Their callbacks set the id to 0 as they run, so an id that is not 0 still names a
  // live source.
  for (const unsigned source : {limits_fallback_, geometry_report_, placement_idle_})
    if (source) g_source_remove(source);
  placement_wait_.cancel();
  picture_wait_.cancel();
  g_signal_handlers_disconnect_by_data(view_->get(), this);
  if (window_) {
    // Nothing may call back into this object while, or after, it goes.
    g_signal_handlers_disconnect_by_data(window_, this);
    // With the handlers gone, this destroy tells no one: neither host_.destroyed nor the Destroyed
    // event runs. Those belong to a window that GTK destroys while this object lives.
    gtk_widget_destroy(window_);
  }
  // Released by hand, after the window that held its frame and while the members its callbacks
  // reach through this object still exist.
  view_.reset();
}

GtkWindow* Window::gtk_window() const { return GTK_WINDOW(window_); }

WebKitWebView* Window::web_view() const { return window_ ? view_->get() : nullptr; }

// Rebuilds the hints from the description each time, so it can both drop and restore the maximum
// size, depending on what size_limits_ says at that moment. The minimum holds throughout.
void Window::apply_size_limits() {
  const auto& d = description_;
  GdkGeometry hints{};
  int flags = 0;
  if (d.min_width || d.min_height) {
    hints.min_width = logical(d.min_width.value_or(0));
    hints.min_height = logical(d.min_height.value_or(0));
    flags |= GDK_HINT_MIN_SIZE;
  }
  if ((d.max_width || d.max_height) && size_limits_.max_size_in_force()) {
    // The flag covers both sides at once, so a side without a limit gets the largest short, 32767:
    // a maximum width of 900 alone gives 900 by 32767.
    hints.max_width = d.max_width ? logical(*d.max_width) : G_MAXSHORT;
    hints.max_height = d.max_height ? logical(*d.max_height) : G_MAXSHORT;
    flags |= GDK_HINT_MAX_SIZE;
  }
  // With no flag set, null hints clear those of an earlier call.
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, flags ? &hints : nullptr,
                                static_cast<GdkWindowHints>(flags));
}

void Window::carry_out(SizeLimitGate::Step step) {
  switch (step) {
    case SizeLimitGate::Step::none:
      return;
    case SizeLimitGate::Step::apply_limits:
      // The limits are being set now, so a fallback still waiting has nothing left to do.
      if (limits_fallback_) g_source_remove(limits_fallback_);
      limits_fallback_ = 0;
      apply_size_limits();
      return;
    case SizeLimitGate::Step::start_fallback:
      // One timer at a time: a second request neither restarts nor extends the one that is
      // running.
      if (limits_fallback_) return;
      limits_fallback_ = g_timeout_add(1000, +[](gpointer data) -> gboolean {
        auto* self = static_cast<Window*>(data);
        // Cleared before the next step is carried out. Otherwise apply_limits would remove the
        // source that is just running, and start_fallback would take it for a pending timer and
        // start none.
        self->limits_fallback_ = 0;
        // The window may have been destroyed during the second that passed.
        if (self->window_) self->carry_out(self->size_limits_.fallback_elapsed());
        return G_SOURCE_REMOVE;
      }, this);
      return;
  }
}

// Performs what placement_ decided. Some steps only start a wait, whose callback reports back to
// placement_ and carries out the step it gets in return, so one request can run through several
// calls of this method.
void Window::carry_out(WindowPlacement::Step step) {
  using Kind = WindowPlacement::Step::Kind;
  GtkWindow* w = GTK_WINDOW(window_);
  switch (step.kind) {
    case Kind::none:
      return;
    case Kind::wait_for_placement:
      // The compositor places the window once it shows its first picture, which the window knows
      // when the compositor lets it draw its second.
      gtk_widget_realize(window_);
      // The idle source lets the callback that ended the wait return before the next step changes
      // the window. Its id is kept so that the destructor can remove it.
      placement_wait_.start(window_, 2, [this] {
        placement_idle_ = g_idle_add(+[](gpointer data) -> gboolean {
          auto* self = static_cast<Window*>(data);
          self->placement_idle_ = 0;
          self->carry_out(self->placement_.placed());
          return G_SOURCE_REMOVE;
        }, this);
      });
      return;
    case Kind::enter_fullscreen:
      // The size limits are dealt with before GTK is asked, as in maximize(), so that the request
      // meets hints that already suit it.
      carry_out(size_limits_.request_fullscreen(true));
      gtk_window_fullscreen(w);
      return;
    case Kind::leave_fullscreen:
      carry_out(size_limits_.request_fullscreen(false));
      gtk_window_unfullscreen(w);
      return;
    case Kind::resize:
      gtk_window_resize(w, step.width, step.height);
      return;
    case Kind::wait_for_next_picture:
      picture_wait_.start(window_, 1, [this] {
        GdkWindow* surface = gtk_widget_get_window(window_);
        GdkRectangle area{};
        if (surface) {
          GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_window_get_display(surface), surface);
          gdk_monitor_get_workarea(monitor, &area);
        }
        int width = 0;
        int height = 0;
        gtk_window_get_size(GTK_WINDOW(window_), &width, &height);
        // Both widths are in logical units and can be compared as they are. Without a surface the
        // work area stays 0 wide and the window counts as not maximized.
        carry_out(placement_.next_picture_drawn(surface && is_maximized(), width, area.width));
      });
      // Not realized, the window draws no picture: the wait is over before it began.
      if (!picture_wait_.waiting()) placement_.next_picture_drawn(false, 0, 0);
      return;
    case Kind::maximize_again:
      // Maximizing a window that already is would change nothing, so it is taken out of that state
      // first.
      gtk_window_unmaximize(w);
      gtk_window_maximize(w);
      return;
  }
}

// The handlers get this object as their data, which is what the destructor disconnects them by.
// Those that return FALSE let GTK or the engine go on with its own handling; delete-event returns
// TRUE to hold the window open.
void Window::connect_signals() {
  // Before GTK's own handler: it returns TRUE, which would stop a handler connected after it.
  g_signal_connect(window_, "configure-event", G_CALLBACK(+[](GtkWidget*, GdkEvent* event, Window* self) {
                     // The size limits hear of each size at once, in logical units; listeners hear
                     // of it later, through the idle report.
                     self->carry_out(self->size_limits_.size_reported(event->configure.width, event->configure.height));
                     self->report_geometry_soon();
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
                     // Set before the dispatch, so that a listener asking is_focused() gets the
                     // new answer.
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
                     // A new scale changes the physical size even when the logical one stays: 800
                     // wide is 800 pixels at scale 1 and 1600 at scale 2. Hence the geometry
                     // report as well.
                     self->dispatch(window_event::ScaleFactorChanged{self->scale_factor()});
                     self->report_geometry_soon();
                   }),
                   this);
  // The engine makes the window full screen for the page, and back; the page's full screen is
  // never the window's own state.
  g_signal_connect(view_->get(), "enter-fullscreen", G_CALLBACK(+[](WebKitWebView*, Window* self) {
                     self->page_fullscreen_ = true;
                     return FALSE;
                   }),
                   this);
  g_signal_connect(view_->get(), "leave-fullscreen", G_CALLBACK(+[](WebKitWebView*, Window* self) {
                     self->page_fullscreen_ = false;
                     return FALSE;
                   }),
                   this);
  // The close button, Ctrl+W and Ctrl+Q: the pages are asked first, and may keep the window open
  // for the user's unsaved work.
  g_signal_connect(window_, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, Window* self) -> gboolean {
                     // The second time round: close() below sends delete-event again, and FALSE
                     // now lets GTK destroy the window.
                     if (self->pages_let_go_) return FALSE;
                     self->view_->ask_before_closing([self] {
                       self->pages_let_go_ = true;
                       self->close();
                     });
                     // Stops GTK from destroying the window while the pages are asked. If the user
                     // stays, the callback never runs, the flag stays false and the next attempt
                     // asks again.
                     return TRUE;
                   }),
                   this);
  g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, Window* self) {
                     // Cleared first, so that what the host and the listeners call from here finds
                     // no window, and the destructor does not destroy it a second time.
                     self->window_ = nullptr;
                     // Off the open windows first, so that no listener reaches this one through the app.
                     self->host_.destroyed(self);
                     // Still uses this object, so host_.destroyed must not have deleted it.
                     self->dispatch(window_event::Destroyed{});
                   }),
                   this);
}

void Window::view_asks(BrowserAction action) {
  // The page's own full screen is left by Escape, which the engine handles.
  if (action == BrowserAction::toggle_fullscreen && !page_fullscreen_) set_fullscreen(!is_fullscreen());
  // The program is this window: both close it as its close button does.
  if (action == BrowserAction::close_window || action == BrowserAction::quit) close();
}

void Window::on_state_changed(unsigned state) {
  // Taken before state_ is overwritten, since the comparison and the event below need the old
  // value.
  const bool was_maximized = state_ & GDK_WINDOW_STATE_MAXIMIZED;
  state_ = state;
  int width = 0;
  int height = 0;
  gtk_window_get_size(GTK_WINDOW(window_), &width, &height);
  // Both changes are put to the size limits before either step is carried out, so each is judged
  // by the same width and height, read before the steps touch the window.
  const auto fullscreen_step = size_limits_.state_changed(state & GDK_WINDOW_STATE_FULLSCREEN, width, height);
  const auto maximized_step = size_limits_.maximized_changed(state & GDK_WINDOW_STATE_MAXIMIZED, width, height);
  if (fullscreen_step) carry_out(*fullscreen_step);
  if (maximized_step) carry_out(*maximized_step);
  if (const bool maximized = state & GDK_WINDOW_STATE_MAXIMIZED; maximized != was_maximized)
    carry_out(placement_.maximized_changed(maximized));
  // Carries the opposite of the old state: true for a window that was not maximized before.
  if (maximized_step) dispatch(window_event::Maximized{!was_maximized});
  // The resize that goes with it may already have been reported while the old state still held:
  // report the size again under the new state.
  if (fullscreen_step) dispatch(window_event::Resized{inner_size()});
}

// A maximize or full screen comes as a new size and a new state, in either order: reported once
// both are in, a size is never taken for the state it left.
void Window::report_geometry_soon() {
  // Several signals in a row share one report.
  if (geometry_report_) return;
  geometry_report_ = g_idle_add(+[](gpointer data) -> gboolean {
    auto* self = static_cast<Window*>(data);
    // Cleared before reporting, so that a listener that moves or resizes the window can have a new
    // report queued.
    self->geometry_report_ = 0;
    self->report_geometry();
    return G_SOURCE_REMOVE;
  }, this);
}

void Window::report_geometry() {
  // The window may have gone between the request and this idle call.
  if (!window_) return;
  placement_.geometry_settled(gtk_widget_get_mapped(window_), is_maximized());
  const PhysicalSize size = inner_size();
  const PhysicalPosition position = outer_position();
  // The first report sends both events, even if the values happen to equal what the members
  // started with.
  const bool first = !have_geometry_;
  have_geometry_ = true;
  if (first || size != last_size_) {
    // Stored before the dispatch, so that a report caused by a listener compares with the size
    // just sent.
    last_size_ = size;
    dispatch(window_event::Resized{size});
  }
  if (first || position != last_position_) {
    last_position_ = position;
    dispatch(window_event::Moved{position});
  }
}

// Listeners run at once, in the order they are held, before the caller goes on.
void Window::dispatch(const WindowEvent& event) {
  for (const auto& listener : listeners_) listener(event);
}

void Window::show() { gtk_widget_show(window_); }
void Window::hide() { gtk_widget_hide(window_); }
// Acts like the close button and so ends in delete-event, where the pages are asked; destroying
// the window here would skip that.
void Window::close() { gtk_window_close(GTK_WINDOW(window_)); }
void Window::set_focus() { gtk_window_present(GTK_WINDOW(window_)); }
void Window::bring_forward(const std::string& activation_token) {
  gtk_window_deiconify(GTK_WINDOW(window_));
#ifdef GDK_WINDOWING_WAYLAND
  // A Wayland compositor raises a window only with a token from the user's own action.
  if (GdkDisplay* display = gtk_widget_get_display(window_);
      GDK_IS_WAYLAND_DISPLAY(display) && !activation_token.empty()) {
    // Must come before the present call, which uses the token to ask for activation. With an empty
    // token the code goes on to the plain raise at the end.
    gdk_wayland_display_set_startup_notification_id(display, activation_token.c_str());
    gtk_window_present(GTK_WINDOW(window_));
    return;
  }
#endif
  // With no event of its own to carry a time, a raise stamped "now" would be refused by window
  // managers that prevent focus stealing; the X server's current time is the user's request.
  guint32 time = GDK_CURRENT_TIME;
#ifdef GDK_WINDOWING_X11
  // Reading the server's time needs a realized X11 window; without one the time stays
  // GDK_CURRENT_TIME.
  if (GdkWindow* surface = gtk_widget_get_window(window_); surface && GDK_IS_X11_WINDOW(surface))
    time = gdk_x11_get_server_time(surface);
#endif
  gtk_window_present_with_time(GTK_WINDOW(window_), time);
}

void Window::maximize() {
  // Without the maximum size first, the window would stop short of the work area's edges.
  carry_out(size_limits_.request_maximized(true));
  gtk_window_maximize(GTK_WINDOW(window_));
}
// Needs no step from the size limits: they learn of the change from the state event, in
// on_state_changed.
void Window::unmaximize() { gtk_window_unmaximize(GTK_WINDOW(window_)); }
void Window::minimize() { gtk_window_iconify(GTK_WINDOW(window_)); }
void Window::unminimize() { gtk_window_deiconify(GTK_WINDOW(window_)); }
void Window::set_title(const std::string& title) { gtk_window_set_title(GTK_WINDOW(window_), title.c_str()); }
void Window::set_resizable(bool resizable) { gtk_window_set_resizable(GTK_WINDOW(window_), resizable); }
void Window::set_always_on_top(bool always_on_top) { gtk_window_set_keep_above(GTK_WINDOW(window_), always_on_top); }

// GTK is not called from here: placement_ decides, and a step it returns does the work in
// carry_out.
void Window::set_fullscreen(bool fullscreen) { carry_out(placement_.fullscreen_asked(fullscreen)); }

void Window::set_size(PhysicalSize size) {
  const int s = scale_factor();
  // GTK refuses a size of zero; the size limits raise it to the minimum anyway.
  const int width = std::max(1, static_cast<int>(std::min<std::uint64_t>(size.width / s, G_MAXSHORT)));
  // The cap is applied in 64 bits before the value becomes an int, so a huge request ends at 32767
  // instead of turning negative. A height of 1 at scale 2 divides to 0 and is raised to 1.
  const int height = std::max(1, static_cast<int>(std::min<std::uint64_t>(size.height / s, G_MAXSHORT)));
  gtk_window_resize(GTK_WINDOW(window_), width, height);
  placement_.size_given(width, height, gtk_widget_get_mapped(window_));
}

void Window::set_position(PhysicalPosition position) {
  const int s = scale_factor();
  // Goes through to_logical because positions, unlike sizes, can be negative.
  gtk_window_move(GTK_WINDOW(window_), to_logical(position.x, s), to_logical(position.y, s));
}

void Window::center() {
  GtkWindow* w = GTK_WINDOW(window_);
  // Before the window is mapped its monitor and frame are not settled, so GTK is left to centre it
  // when it appears.
  if (!gtk_widget_get_mapped(window_)) {
    gtk_window_set_position(w, GTK_WIN_POS_CENTER);
    return;
  }
  GdkWindow* gdk = gtk_widget_get_window(window_);
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_window_get_display(gdk), gdk);
  GdkRectangle area, frame;
  gdk_monitor_get_workarea(monitor, &area);
  gdk_window_get_frame_extents(gdk, &frame);
  // Centres the whole frame, title bar included, in the work area: a frame 1000 wide in an area
  // that starts at 0 and is 1920 wide goes to x = 460.
  gtk_window_move(w, area.x + (area.width - frame.width) / 2, area.y + (area.height - frame.height) / 2);
}

// Taken from size_limits_, which hears both of the request and of the state the window system
// reports.
bool Window::is_fullscreen() const { return size_limits_.fullscreen(); }

// False under a Wayland compositor, which places windows itself and leaves set_position() and
// center() without a say.
bool Window::can_be_placed() const {
  return placer_of(gtk_widget_get_display(window_)) == WindowPlacement::Placer::window_manager;
}
bool Window::is_visible() const { return window_ && gtk_widget_get_visible(window_); }
bool Window::is_focused() const { return focused_; }
// Follows the last state event, so it turns true when the window system confirms a maximize, not
// when it is asked for.
bool Window::is_maximized() const { return state_ & GDK_WINDOW_STATE_MAXIMIZED; }
bool Window::is_minimized() const { return state_ & GDK_WINDOW_STATE_ICONIFIED; }
bool Window::is_closable() const { return gtk_window_get_deletable(GTK_WINDOW(window_)); }
bool Window::is_decorated() const { return gtk_window_get_decorated(GTK_WINDOW(window_)); }
bool Window::is_enabled() const { return gtk_widget_get_sensitive(window_); }
bool Window::is_resizable() const { return gtk_window_get_resizable(GTK_WINDOW(window_)); }
bool Window::is_maximizable() const { return description_.maximizable && is_resizable(); }
// Falls back to 1 once the window is gone; it must never be 0, as callers divide by it.
int Window::scale_factor() const { return window_ ? gtk_widget_get_scale_factor(window_) : 1; }

bool Window::is_always_on_top() const {
  // The window manager's word, read fresh: the last state event may predate a keep-above request.
  GdkWindow* gdk = gtk_widget_get_window(window_);
  // False before the window is realized, when there is no state to read yet.
  return gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ABOVE);
}

std::string Window::theme() const {
  // A theme chosen in the description wins over the desktop's setting.
  if (const auto& chosen = description_.theme) return *chosen == Theme::dark ? "dark" : "light";
  gboolean dark = FALSE;
  g_object_get(gtk_settings_get_for_screen(gtk_widget_get_screen(window_)), "gtk-application-prefer-dark-theme",
               &dark, nullptr);
  return dark ? "dark" : "light";
}

PhysicalSize Window::inner_size() const {
  int w = 0, h = 0;
  gtk_window_get_size(GTK_WINDOW(window_), &w, &h);
  const int s = scale_factor();
  return {static_cast<std::uint32_t>(w * s), static_cast<std::uint32_t>(h * s)};
}

PhysicalSize Window::outer_size() const {
  GdkWindow* gdk = gtk_widget_get_window(window_);
  // Not realized, the window has no frame to measure yet, so the inner size stands in.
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

// The counterpart of set_position(): GTK gives the position that gtk_window_move would take to
// leave the window where it is.
PhysicalPosition Window::outer_position() const {
  int x = 0, y = 0;
  gtk_window_get_position(GTK_WINDOW(window_), &x, &y);
  const int s = scale_factor();
  return {x * s, y * s};
}

PhysicalPosition Window::cursor_position() const {
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  int x = 0, y = 0;
  if (pointer) gdk_device_get_position(pointer, nullptr, &x, &y);
  // The window's own scale is used, even when the pointer is over a monitor with another one.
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
  // Before it is realized the window is on no monitor, so the primary one is given.
  if (!gdk) return primary_monitor();
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(gtk_widget_get_display(window_), gdk);
  if (!monitor) return std::nullopt;
  return describe(monitor);
}

std::optional<MonitorInfo> Window::primary_monitor() const {
  GdkMonitor* monitor = gdk_display_get_primary_monitor(gtk_widget_get_display(window_));
  // There may be none: Wayland, for one, has no notion of a primary monitor.
  if (!monitor) return std::nullopt;
  return describe(monitor);
}

}  // namespace pelto
