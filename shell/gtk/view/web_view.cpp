#include "gtk/view/web_view.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/scheme_names.hpp"
#include "gtk/desktop/desktop_notifications.hpp"
#include "gtk/desktop/downloads.hpp"
#include "gtk/view/browser_keys.hpp"
#include "gtk/view/context_menu.hpp"
#include "gtk/view/download_shelf.hpp"
#include "gtk/view/emoji_chooser.hpp"
#include "gtk/view/external_link_prompt.hpp"
#include "gtk/view/find_bar.hpp"
#include "gtk/view/fullscreen_hint.hpp"
#include "gtk/view/navigation_guard.hpp"
#include "gtk/view/origin_bar.hpp"
#include "gtk/view/page_recovery.hpp"
#include "gtk/view/permission_prompt.hpp"
#include "gtk/view/popup_windows.hpp"
#include "gtk/view/sign_in_prompt.hpp"
#include "gtk/view/site_permissions_dialog.hpp"
#include "gtk/view/text_scale.hpp"
#include "gtk/view/unread_count.hpp"
#include "gtk/view/unresponsive_bar.hpp"

namespace pelto {
namespace {

GObjectPtr<WebKitUserContentManager> page_scripts(const std::vector<std::string>& scripts) {
  auto content = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  for (const auto& source : scripts) {
    std::unique_ptr<WebKitUserScript, GDeleter<webkit_user_script_unref>> script(
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(content.get(), script.get());
  }
  return content;
}

GObjectPtr<WebKitSettings> view_settings(const WindowDescription& d) {
  auto settings = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
  // Developer tools stay off whatever the description says: the program shows no inspector.
  webkit_settings_set_enable_developer_extras(settings.get(), FALSE);
  webkit_settings_set_enable_javascript(settings.get(), !d.javascript_disabled);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings.get(), FALSE);
  webkit_settings_set_media_playback_requires_user_gesture(settings.get(), FALSE);
  if (d.user_agent) webkit_settings_set_user_agent(settings.get(), d.user_agent->c_str());
  return settings;
}

std::vector<std::string> dropped_paths(GtkSelectionData* data) {
  std::vector<std::string> paths;
  GStrvPtr uris(gtk_selection_data_get_uris(data));
  for (gchar** uri = uris.get(); uri && *uri; ++uri) {
    GCharPtr path(g_filename_from_uri(*uri, nullptr, nullptr));
    if (path) paths.emplace_back(path.get());
  }
  return paths;
}

int logical(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace

WebView::WebView(ViewServices& services, const WindowDescription& d, const std::vector<std::string>& scripts,
                 EventListener listener, WindowActions window_actions)
    : services_(services), listener_(std::move(listener)), window_actions_(std::move(window_actions)) {
  site_address_ = absolute_address(d.url);
  // The engine blocks sound that plays without a click unless the view's policies allow it.
  auto policies = GObjectPtr<WebKitWebsitePolicies>::adopt(
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));
  view_ = GObjectPtr<WebKitWebView>::adopt(WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", services.engine, "user-content-manager",
                   page_scripts(scripts).get(), "settings", view_settings(d).get(), "website-policies",
                   policies.get(), "is-ephemeral", d.incognito, nullptr)));
  if (d.transparent) {
    GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view_.get(), &clear);
  }
  build_frame();
  attach_common_behaviours([this] { load(site_address_); });

  recovery_ = std::make_unique<PageRecovery>(view_.get());
  unresponsive_bar_ = std::make_unique<UnresponsiveBar>(view_.get(), [this](GtkWidget* bar) {
    gtk_box_pack_start(GTK_BOX(top_bars_), bar, FALSE, FALSE, 0);
  });
  permission_prompt_ = std::make_unique<PermissionPrompt>(view_.get(), services.site_permissions, [this](GtkWidget* bar) {
    gtk_box_pack_start(GTK_BOX(top_bars_), bar, FALSE, FALSE, 0);
  });
  site_permissions_dialog_ = std::make_unique<SitePermissionsDialog>(view_.get(), services.site_permissions);
  popups_ = std::make_unique<PopupWindows>(
      view_.get(), logical(d.width), logical(d.height), [this, &services](WebKitWebView* popup_view) {
        // A popup's Ctrl+W closes the popup, as its page's window.close() does; Ctrl+Q quits.
        auto frame =
            std::make_shared<WebView>(services, popup_view, site_address_, [this, popup_view](BrowserAction action) {
              if (action == BrowserAction::close_window) webkit_web_view_try_close(popup_view);
              if (action == BrowserAction::quit && window_actions_) window_actions_(action);
            });
        return PopupWindows::Frame{frame, frame->widget()};
      });
  unread_count_ = std::make_unique<UnreadCount>(view_.get(), services.desktop_entry);
  if (d.drag_drop_enabled) take_over_file_drops();
}

WebView::WebView(ViewServices& services, WebKitWebView* popup_view, std::string site_address,
                 WindowActions window_actions)
    : services_(services),
      view_(GObjectPtr<WebKitWebView>::ref(popup_view)),
      window_actions_(std::move(window_actions)),
      site_address_(std::move(site_address)) {
  build_frame();
  // A popup that never showed a page of the site has nothing to go back to: it closes.
  attach_common_behaviours([popup_view] { webkit_web_view_try_close(popup_view); });
}

WebView::~WebView() {
  g_signal_handlers_disconnect_by_data(view_.get(), this);
  if (frame_) g_signal_handlers_disconnect_by_data(frame_, this);
  window_destroyed();
  origin_bar_.reset();
  find_bar_.reset();
  fullscreen_hint_.reset();
  shelf_.reset();
}

void WebView::build_frame() {
  frame_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  top_bars_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  bottom_bars_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(frame_), top_bars_, FALSE, FALSE, 0);
  over_view_ = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(over_view_), GTK_WIDGET(view_.get()));
  gtk_box_pack_start(GTK_BOX(frame_), over_view_, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(frame_), bottom_bars_, FALSE, FALSE, 0);
  gtk_widget_show_all(frame_);
  // Keys typed in the bars around the page; the page's own keys never come this way.
  g_signal_connect(frame_, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* event, WebView* self) {
                     if (gtk_widget_has_focus(GTK_WIDGET(self->view_.get()))) return FALSE;
                     return self->bar_key(event) ? TRUE : FALSE;
                   }),
                   this);
  // Destroyed with its window: nothing may show a dialog over that window or mark it any more.
  g_signal_connect_swapped(frame_, "destroy", G_CALLBACK(+[](WebView* self) {
                             g_signal_handlers_disconnect_by_data(self->frame_, self);
                             self->frame_ = self->top_bars_ = self->over_view_ = self->bottom_bars_ = nullptr;
                             self->window_destroyed();
                           }),
                           this);
}

void WebView::attach_common_behaviours(std::function<void()> no_site_page) {
  fit_emoji_chooser_to_narrow_windows();
  scale_text_only(view_.get());
  navigation_guard_ = std::make_unique<NavigationGuard>(view_.get(), services_.local_scheme, [this](const std::string& uri) {
    if (frame_) external_link_prompt().ask(uri);
  });
  origin_bar_ = std::make_unique<OriginBar>(
      view_.get(), site_address_, services_.local_scheme, services_.link_scope,
      [this](GtkWidget* bar) {
        if (!top_bars_) return;
        // First of the bars: what site this is comes before anything about the page.
        gtk_box_pack_start(GTK_BOX(top_bars_), bar, FALSE, FALSE, 0);
        gtk_box_reorder_child(GTK_BOX(top_bars_), bar, 0);
      },
      std::move(no_site_page));
  sign_in_prompt_ = std::make_unique<SignInPrompt>(view_.get());
  fullscreen_hint_ = std::make_unique<FullScreenHint>(view_.get(), [this](GtkWidget* hint) {
    if (!over_view_) return;
    gtk_overlay_add_overlay(GTK_OVERLAY(over_view_), hint);
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(over_view_), hint, TRUE);
  });
  browser_keys_ =
      std::make_unique<BrowserKeys>(view_.get(), [this](BrowserAction action) { carry_out(action); });
  context_menu_ = std::make_unique<ContextMenu>(view_.get(), services_.link_scope);
  services_.downloads.attach(view_.get(), {
                                              .changed = [this](Download& download) { shelf().show(download); },
                                              .seen =
                                                  [this] {
                                                    GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view_.get()));
                                                    return GTK_IS_WINDOW(window) && gtk_window_is_active(GTK_WINDOW(window));
                                                  },
                                              .on_screen =
                                                  [this] {
                                                    GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view_.get()));
                                                    return GTK_IS_WINDOW(window) && gtk_widget_get_visible(window);
                                                  },
                                          });
  downloads_attached_ = true;
  g_signal_connect(view_.get(), "show-notification",
                   G_CALLBACK(+[](WebKitWebView* view, WebKitNotification* notification, WebView* self) {
                     return self->services_.notifications.show(view, notification) ? TRUE : FALSE;
                   }),
                   this);
}

void WebView::window_destroyed() {
  // What is still arriving stops with the window, and leaves no partial file.
  if (downloads_attached_) services_.downloads.detach(view_.get());
  downloads_attached_ = false;
  external_link_prompt_.reset();
  unread_count_.reset();
  popups_.reset();
  site_permissions_dialog_.reset();
  permission_prompt_.reset();
}

DownloadShelf& WebView::shelf() {
  if (!shelf_) {
    shelf_ = std::make_unique<DownloadShelf>([this](const Download& download) { services_.downloads.dismiss(download); });
    gtk_box_pack_end(GTK_BOX(bottom_bars_), shelf_->widget(), FALSE, FALSE, 0);
  }
  return *shelf_;
}

ExternalLinkPrompt& WebView::external_link_prompt() {
  if (!external_link_prompt_) external_link_prompt_ = std::make_unique<ExternalLinkPrompt>(view_.get());
  return *external_link_prompt_;
}

void WebView::carry_out(BrowserAction action) {
  switch (action) {
    case BrowserAction::find:
      find();
      return;
    case BrowserAction::find_next:
    case BrowserAction::find_previous:
      if (!find_bar_ || !find_bar_->is_open()) return find();
      action == BrowserAction::find_next ? find_bar_->next() : find_bar_->previous();
      return;
    case BrowserAction::print:
      print();
      return;
    case BrowserAction::next_pane:
    case BrowserAction::previous_pane:
      move_focus(action == BrowserAction::next_pane);
      return;
    default:
      if (window_actions_) window_actions_(action);
      return;
  }
}

void WebView::find() {
  if (!frame_) return;
  if (!find_bar_) find_bar_ = std::make_unique<FindBar>(GTK_BOX(top_bars_), view_.get());
  find_bar_->open();
}

bool WebView::bar_key(const GdkEventKey* event) {
  const bool plain = !(event->state & gtk_accelerator_get_default_mod_mask());
  if (event->keyval == keysym::Escape && plain) {
    GtkWidget* toplevel = gtk_widget_get_toplevel(frame_);
    return GTK_IS_WINDOW(toplevel) && close_bar_holding(gtk_window_get_focus(GTK_WINDOW(toplevel)));
  }
  return browser_keys_ && browser_keys_->take(event);
}

// Escape in a bar of ours closes it from whichever of its widgets has the keyboard, and gives
// the keyboard back to the page. (The info bars close themselves on Escape.)
bool WebView::close_bar_holding(GtkWidget* focus) {
  if (find_bar_ && find_bar_->holds(focus)) {
    find_bar_->close();
    return true;
  }
  if (shelf_ && focus && gtk_widget_is_ancestor(focus, shelf_->widget())) {
    shelf_->put_away();
    gtk_widget_grab_focus(GTK_WIDGET(view_.get()));
    return true;
  }
  return false;
}

// F6 and Shift+F6: the keyboard goes round the bars above the page, the page and the bars below
// it, skipping what is hidden or has nothing to focus.
void WebView::move_focus(bool forward) {
  if (!frame_) return;
  GtkWidget* view = GTK_WIDGET(view_.get());
  std::vector<GtkWidget*> panes;
  auto add_shown = [&](GtkWidget* box) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(box));
    for (GList* child = children; child; child = child->next) {
      auto* bar = static_cast<GtkWidget*>(child->data);
      const bool closed_find_bar = find_bar_ && find_bar_->holds(bar) && !find_bar_->is_open();
      if (gtk_widget_is_visible(bar) && !closed_find_bar) panes.push_back(bar);
    }
    g_list_free(children);
  };
  add_shown(top_bars_);
  panes.push_back(view);
  add_shown(bottom_bars_);

  GtkWidget* toplevel = gtk_widget_get_toplevel(frame_);
  GtkWidget* focus = GTK_IS_WINDOW(toplevel) ? gtk_window_get_focus(GTK_WINDOW(toplevel)) : nullptr;
  const std::size_t count = panes.size();
  std::size_t at = std::find(panes.begin(), panes.end(), view) - panes.begin();
  for (std::size_t i = 0; i < count; ++i)
    if (focus && (focus == panes[i] || gtk_widget_is_ancestor(focus, panes[i]))) at = i;
  for (std::size_t step = 1; step < count; ++step) {
    GtkWidget* next = panes[(at + (forward ? step : count - step)) % count];
    if (next == view) {
      gtk_widget_grab_focus(view);
      return;
    }
    if (gtk_widget_child_focus(next, forward ? GTK_DIR_TAB_FORWARD : GTK_DIR_TAB_BACKWARD)) return;
  }
}

void WebView::print() {
  GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view_.get()));
  auto operation = GObjectPtr<WebKitPrintOperation>::adopt(webkit_print_operation_new(view_.get()));
  webkit_print_operation_run_dialog(operation.get(), GTK_IS_WINDOW(window) ? GTK_WINDOW(window) : nullptr);
}

std::string WebView::absolute_address(const std::string& address) const {
  if (g_uri_peek_scheme(address.c_str())) return address;
  return local_origin(services_.local_scheme) + (address.starts_with('/') ? "" : "/") + address;
}

void WebView::load(const std::string& address) {
  const std::string uri = absolute_address(address);
  navigation_guard_->expect_program_load(uri);
  webkit_web_view_load_uri(view_.get(), uri.c_str());
}

int WebView::scale_factor() const { return gtk_widget_get_scale_factor(GTK_WIDGET(view_.get())); }

PhysicalPosition WebView::position() const {
  int x = 0, y = 0;
  GtkWidget* view = GTK_WIDGET(view_.get());
  gtk_widget_translate_coordinates(view, gtk_widget_get_toplevel(view), 0, 0, &x, &y);
  const int s = scale_factor();
  return {x * s, y * s};
}

PhysicalSize WebView::size() const {
  GtkAllocation allocation;
  gtk_widget_get_allocation(GTK_WIDGET(view_.get()), &allocation);
  const int s = scale_factor();
  return {static_cast<std::uint32_t>(allocation.width * s), static_cast<std::uint32_t>(allocation.height * s)};
}

void WebView::toggle_developer_tools() {
  if (!webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(view_.get()))) return;
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(view_.get());
  if (webkit_web_inspector_is_attached(inspector) || webkit_web_inspector_get_web_view(inspector)) {
    webkit_web_inspector_close(inspector);
  } else {
    webkit_web_inspector_show(inspector);
  }
}

void WebView::take_over_file_drops() {
  // The page gets no drag events and the view never navigates to a dropped file: the drop is
  // reported to the listener instead.
  g_signal_connect(view_.get(), "drag-motion",
                   G_CALLBACK(+[](GtkWidget*, GdkDragContext* context, gint x, gint y, guint time, WebView* self) {
                     gdk_drag_status(context, GDK_ACTION_COPY, time);
                     const int s = self->scale_factor();
                     self->listener_(window_event::DragOver{PhysicalPosition{x * s, y * s}});
                     return TRUE;
                   }),
                   this);
  g_signal_connect(view_.get(), "drag-leave",
                   G_CALLBACK(+[](GtkWidget* widget, GdkDragContext*, guint, WebView* self) {
                     g_signal_stop_emission_by_name(widget, "drag-leave");
                     self->listener_(window_event::DragLeft{});
                   }),
                   this);
  g_signal_connect(view_.get(), "drag-drop",
                   G_CALLBACK(+[](GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, WebView*) {
                     GdkAtom uri_list = gdk_atom_intern_static_string("text/uri-list");  // NOLINT
                     if (g_list_find(gdk_drag_context_list_targets(context), uri_list))
                       gtk_drag_get_data(widget, context, uri_list, time);
                     else
                       gtk_drag_finish(context, FALSE, FALSE, time);
                     return TRUE;
                   }),
                   this);
  g_signal_connect(view_.get(), "drag-data-received",
                   G_CALLBACK(+[](GtkWidget* widget, GdkDragContext* context, int x, int y, GtkSelectionData* data,
                                  unsigned, unsigned time, WebView* self) {
                     g_signal_stop_emission_by_name(widget, "drag-data-received");
                     gtk_drag_finish(context, TRUE, FALSE, time);
                     const int s = self->scale_factor();
                     self->listener_(window_event::DragDropped{dropped_paths(data), PhysicalPosition{x * s, y * s}});
                   }),
                   this);
}

}  // namespace pelto
