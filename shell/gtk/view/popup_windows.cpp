#include "gtk/view/popup_windows.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "gtk/desktop/downloads.hpp"

#include "gtk/view/origin_bar.hpp"

namespace pelto {
namespace {

// The work area of the monitor that `window` is on; nothing before it is on screen.
std::optional<GdkRectangle> work_area_of(GtkWidget* window) {
  GdkWindow* surface = gtk_widget_get_window(window);
  if (!surface) return std::nullopt;
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_window_get_display(surface), surface);
  if (!monitor) return std::nullopt;
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  return area;
}

// The size the page asked for, or the main window's first size, within the main window's monitor.
void size_popup(GtkWindow* popup, GtkWidget* parent, WebKitWindowProperties* properties, int default_width,
                int default_height) {
  GdkRectangle requested{};
  webkit_window_properties_get_geometry(properties, &requested);
  int width = requested.width > 0 ? requested.width : default_width;
  int height = requested.height > 0 ? requested.height : default_height;
  const GdkRectangle area = work_area_of(parent).value_or(GdkRectangle{0, 0, width, height});
  gtk_window_set_default_size(popup, std::min(width, area.width), std::min(height, area.height));
}

// Sets the popup off from the main window, down and to the right, a step further for each popup
// open, so that the main window's edges show around it; within the main window's monitor.
void place_beside(GtkWindow* popup, GtkWindow* main_window, std::size_t open) {
  constexpr int step = 48;
  int x = 0, y = 0, width = 0, height = 0;
  gtk_window_get_position(main_window, &x, &y);
  gtk_window_get_default_size(popup, &width, &height);
  const int offset = step * static_cast<int>(open);
  x += offset;
  y += offset;
  if (const auto area = work_area_of(GTK_WIDGET(main_window))) {
    x = std::max(area->x, std::min(x, area->x + area->width - width));
    y = std::max(area->y, std::min(y, area->y + area->height - height));
  }
  gtk_window_move(popup, x, y);
}

}  // namespace

PopupWindows::PopupWindows(WebKitWebView* main_view, int default_width, int default_height,
                           Downloads& downloads, MakeFrame make_frame)
    : main_view_(main_view),
      default_width_(default_width),
      default_height_(default_height),
      downloads_(downloads),
      make_frame_(std::move(make_frame)) {
  watch(main_view_);
  // After the manager of downloads, which every view's download reaches first, has taken it.
  g_signal_connect_after(webkit_web_view_get_context(main_view_), "download-started",
                         G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, PopupWindows* self) {
                           self->download_started(download);
                         }),
                         this);
}

PopupWindows::~PopupWindows() {
  if (closing_source_) g_source_remove(closing_source_);
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_context(main_view_), this);
  g_signal_handlers_disconnect_by_data(main_view_, this);
  for (const auto& [view, guard, opener, shown] : popups_) {
    g_signal_handlers_disconnect_by_data(view.get(), this);
    GtkWidget* popup = gtk_widget_get_toplevel(GTK_WIDGET(view.get()));
    if (!GTK_IS_WINDOW(popup)) continue;
    g_signal_handlers_disconnect_by_data(popup, this);
    gtk_widget_destroy(popup);
  }
}

const PopupWindows::Frame* PopupWindows::frame_of(WebKitWebView* popup_view) const {
  for (const auto& popup : popups_)
    if (popup.view.get() == popup_view) return &popup.frame;
  return nullptr;
}

void PopupWindows::forget(WebKitWebView* popup_view) {
  g_signal_handlers_disconnect_by_data(popup_view, this);
  std::erase_if(popups_, [&](const Popup& popup) { return popup.view.get() == popup_view; });
}

void PopupWindows::watch(WebKitWebView* opening_view) {
  g_signal_connect(opening_view, "create",
                   G_CALLBACK(+[](WebKitWebView* opener, WebKitNavigationAction* action, PopupWindows* self) {
                     return self->create(opener, action);
                   }),
                   this);
  // What the user does in a view gives its page one popup.
  auto acted = +[](GtkWidget*, GdkEvent*, PopupWindows* self) -> gboolean {
    self->budget_.user_acted();
    return FALSE;
  };
  g_signal_connect(opening_view, "button-press-event", G_CALLBACK(acted), this);
  g_signal_connect(opening_view, "key-press-event", G_CALLBACK(acted), this);
  // A tap on a touch screen reaches the page as touches, without a button press.
  g_signal_connect(opening_view, "touch-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEvent* event, PopupWindows* self) -> gboolean {
                     if (event->type == GDK_TOUCH_BEGIN) self->budget_.user_acted();
                     return FALSE;
                   }),
                   this);
}

GtkWidget* PopupWindows::create(WebKitWebView* opener, WebKitNavigationAction* action) {
  // Links (middle clicks, target="_BLANK") open nothing new, as without popups; only a script's
  // window.open does, and the engine lets that through only after a click.
  if (webkit_navigation_action_get_navigation_type(action) != WEBKIT_NAVIGATION_TYPE_OTHER) return nullptr;
  if (!budget_.allow(popups_.size())) return nullptr;
  // Related to its opener: same page process, settings, page scripts and session, so
  // window.opener reaches back.
  auto* popup_view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(opener));
  auto held = GObjectPtr<WebKitWebView>::ref(popup_view);
  Frame frame = make_frame_(popup_view);
  popups_.push_back({std::move(held), std::move(frame), opener, {}});
  watch(popup_view);
  g_signal_connect(popup_view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, PopupWindows* self) {
                     if (event != WEBKIT_LOAD_COMMITTED) return;
                     const char* uri = webkit_web_view_get_uri(view);
                     for (auto& popup : self->popups_)
                       if (popup.view.get() == view) popup.shown = uri ? uri : "";
                   }),
                   this);
  g_signal_connect(popup_view, "ready-to-show",
                   G_CALLBACK(+[](WebKitWebView* view, PopupWindows* self) { self->show(view); }), this);
  g_signal_connect(popup_view, "close", G_CALLBACK(+[](WebKitWebView* view, PopupWindows* self) {
                     GtkWidget* popup = gtk_widget_get_toplevel(GTK_WIDGET(view));
                     self->forget(view);
                     if (GTK_IS_WINDOW(popup)) {
                       g_signal_handlers_disconnect_by_data(popup, self);
                       gtk_widget_destroy(popup);
                     }
                   }),
                   this);
  return GTK_WIDGET(popup_view);
}

void PopupWindows::show(WebKitWebView* view) {
  GtkWidget* popup = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // Named after where its page comes from, so it is never mistaken for the main window.
  auto retitle = +[](WebKitWebView* shown, GParamSpec*, GtkWindow* window) {
    const char* uri = webkit_web_view_get_uri(shown);
    const char* title = webkit_web_view_get_title(shown);
    gtk_window_set_title(window, popup_title(uri ? uri : "", title ? title : "", base_domain).c_str());
  };
  retitle(view, nullptr, GTK_WINDOW(popup));
  g_signal_connect_object(view, "notify::title", G_CALLBACK(retitle), popup, G_CONNECT_DEFAULT);
  g_signal_connect_object(view, "notify::uri", G_CALLBACK(retitle), popup, G_CONNECT_DEFAULT);
  GtkWidget* main_window = gtk_widget_get_toplevel(GTK_WIDGET(main_view_));
  size_popup(GTK_WINDOW(popup), main_window, webkit_web_view_get_window_properties(view), default_width_,
             default_height_);
  if (GTK_IS_WINDOW(main_window)) {
    gtk_window_set_transient_for(GTK_WINDOW(popup), GTK_WINDOW(main_window));
    gtk_window_set_destroy_with_parent(GTK_WINDOW(popup), TRUE);
    place_beside(GTK_WINDOW(popup), GTK_WINDOW(main_window), popups_.size());
  }
  const Frame* frame = frame_of(view);
  gtk_container_add(GTK_CONTAINER(popup), frame ? frame->widget : GTK_WIDGET(view));
  g_object_set_data(G_OBJECT(popup), "popup-view", view);
  // Its close button asks the page first, as Ctrl+W does; the frame closes it once the page lets go.
  g_signal_connect(popup, "delete-event", G_CALLBACK(+[](GtkWidget* closing, GdkEvent*, PopupWindows* self) -> gboolean {
                     const Frame* asked =
                         self->frame_of(static_cast<WebKitWebView*>(g_object_get_data(G_OBJECT(closing), "popup-view")));
                     if (!asked || !asked->close) return FALSE;
                     asked->close();
                     return TRUE;
                   }),
                   this);
  // Destroyed: let it go.
  g_signal_connect(
      popup, "destroy", G_CALLBACK(+[](GtkWidget* closed, PopupWindows* self) {
        self->forget(static_cast<WebKitWebView*>(g_object_get_data(G_OBJECT(closed), "popup-view")));
      }),
      this);
  gtk_widget_show_all(popup);
}

void PopupWindows::download_started(WebKitDownload* download) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  const auto popup =
      std::find_if(popups_.begin(), popups_.end(), [view](const Popup& p) { return p.view.get() == view; });
  if (popup == popups_.end() || !popup_closes_for_download(popup->shown)) return;
  // The opener's shelf shows it; one that closed meanwhile leaves it to the main window.
  const bool opener_open = popup->opener == main_view_ ||
                           std::any_of(popups_.begin(), popups_.end(),
                                       [&](const Popup& p) { return p.view.get() == popup->opener; });
  downloads_.hand_over(view, opener_open ? popup->opener : main_view_);
  if (std::find(emptied_.begin(), emptied_.end(), view) == emptied_.end()) emptied_.push_back(view);
  // Not while the engine is still telling of the download it started.
  if (!closing_source_)
    closing_source_ = g_idle_add(
        +[](gpointer self) {
          static_cast<PopupWindows*>(self)->close_emptied();
          return G_SOURCE_REMOVE;
        },
        this);
}

void PopupWindows::close_emptied() {
  closing_source_ = 0;
  for (WebKitWebView* view : std::exchange(emptied_, {})) {
    const auto popup =
        std::find_if(popups_.begin(), popups_.end(), [view](const Popup& p) { return p.view.get() == view; });
    if (popup == popups_.end()) continue;
    // Nothing of the page to ask about: it showed none.
    GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
    GtkWidget* frame = popup->frame.widget;
    // Not shown yet: its frame is in no window, held by its floating reference alone.
    auto unshown = !GTK_IS_WINDOW(window) && g_object_is_floating(frame) ? GObjectPtr<GtkWidget>::adopt(frame)
                                                                         : GObjectPtr<GtkWidget>();
    forget(view);
    if (GTK_IS_WINDOW(window)) {
      g_signal_handlers_disconnect_by_data(window, this);
      gtk_widget_destroy(window);
    } else if (unshown) {
      gtk_widget_destroy(unshown.get());
    }
  }
}

}  // namespace pelto
