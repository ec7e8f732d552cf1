/*
 * Builds a web view with the frame of bars around it and ties the view's helpers to that frame,
 * for the main window and for popups. The two constructors differ in where the view comes from and
 * in the helpers that only the main view gets; build_frame() and attach_common_behaviours() serve
 * both, in that order. Helpers put their bars in through place_bar(), and keys reach carry_out(),
 * which acts here or passes the action to the window. The frame can be destroyed before this
 * object: its pointers then become null, which later calls test for, and window_destroyed() drops
 * what needs the window.
 */
#include "gtk/view/web_view.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/bridge/site_abilities.hpp"
#include "core/scheme_names.hpp"
#include "core/url_origin.hpp"
#include "core/view/unread_count.hpp"
#include "gtk/base/software_painting.hpp"
#include "gtk/desktop/desktop_notifications.hpp"
#include "gtk/desktop/downloads.hpp"
#include "gtk/desktop/site_permissions.hpp"
#include "gtk/view/browser_keys.hpp"
#include "gtk/view/clipboard_reads.hpp"
#include "gtk/view/context_menu.hpp"
#include "gtk/view/download_shelf.hpp"
#include "gtk/view/emoji_chooser.hpp"
#include "gtk/view/external_link_prompt.hpp"
#include "gtk/view/file_drops.hpp"
#include "gtk/view/find_bar.hpp"
#include "gtk/view/fullscreen_hint.hpp"
#include "gtk/view/leave_prompt.hpp"
#include "gtk/view/navigation_guard.hpp"
#include "gtk/view/origin_bar.hpp"
#include "gtk/view/page_process_channel.hpp"
#include "gtk/view/page_recovery.hpp"
#include "gtk/view/pasted_pictures.hpp"
#include "gtk/view/permission_prompt.hpp"
#include "gtk/view/popup_windows.hpp"
#include "gtk/view/share_sheet.hpp"
#include "gtk/view/sign_in_prompt.hpp"
#include "gtk/view/site_permissions_dialog.hpp"
#include "gtk/view/text_scale.hpp"
#include "gtk/view/unread_count.hpp"
#include "gtk/view/unresponsive_bar.hpp"

namespace pelto {
namespace {

// The scripts run in the order of the list, before the page's own, and in frames inside the page
// as well as in the page itself. The two null lists set no limit on the addresses.
GObjectPtr<WebKitUserContentManager> page_scripts(const std::vector<std::string>& scripts) {
  auto content = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  for (const auto& source : scripts) {
    // The manager takes a reference of its own, so this one is dropped at the end of each round.
    std::unique_ptr<WebKitUserScript, GDeleter<webkit_user_script_unref>> script(
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(content.get(), script.get());
  }
  return content;
}

// Made anew for each call, so a change to one main view's settings does not reach another's.
GObjectPtr<WebKitSettings> view_settings(const WindowDescription& d) {
  auto settings = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
  // Developer tools stay off whatever the description says: the program shows no inspector.
  webkit_settings_set_enable_developer_extras(settings.get(), FALSE);
  webkit_settings_set_enable_javascript(settings.get(), !d.javascript_disabled);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings.get(), FALSE);
  // Goes with the autoplay policy the constructor sets: sound without a click needs both.
  webkit_settings_set_media_playback_requires_user_gesture(settings.get(), FALSE);
  if (d.user_agent) webkit_settings_set_user_agent(settings.get(), d.user_agent->c_str());
  // Without a GPU the engine's compositing gains nothing and costs a copy of every picture it draws
  // and a GL compiler in each process: the page is then painted without it.
  if (!composites_on_gpu())
    webkit_settings_set_hardware_acceleration_policy(settings.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  return settings;
}

// Rounds to the nearest whole pixel, where a bare cast would cut: 799.6 gives 800, not 799.
int logical(double value) { return static_cast<int>(std::lround(value)); }

// The box of the bars at one edge of the frame. It asks its window for no size of its own: each
// bar is made to fit the narrowest window (wrapping its words, shortening a name from the end that
// matters least, putting its buttons on a line of their own), and one that still did not would be
// cut at the window's edge rather than widen the window for good. Given the room, the bars get
// all they ask for.
GtkWidgetClass* bar_box_parent_class = nullptr;

// The parent still measures the bars, and only its minimum is dropped: a box with a minimum of 180
// and a natural width of 420 reports 0 and 420.
void clamp_minimum_width(GtkWidget* box, int* minimum, int* natural) {
  bar_box_parent_class->get_preferred_width(box, minimum, natural);
  *minimum = 0;
}

// GTK picks one of the four size requests by the widget's request mode, so a minimum left in any
// of them could still widen or heighten the window.
void clamp_minimum_width_for_height(GtkWidget* box, int height, int* minimum, int* natural) {
  bar_box_parent_class->get_preferred_width_for_height(box, height, minimum, natural);
  *minimum = 0;
}

void clamp_minimum_height(GtkWidget* box, int* minimum, int* natural) {
  bar_box_parent_class->get_preferred_height(box, minimum, natural);
  *minimum = 0;
}

// The one that matters for wrapping bars: the natural height still grows as the width shrinks, so
// wrapped lines get their room.
void clamp_minimum_height_for_width(GtkWidget* box, int width, int* minimum, int* natural) {
  bar_box_parent_class->get_preferred_height_for_width(box, width, minimum, natural);
  *minimum = 0;
}

GType bar_box_type() {
  // A GType name can be registered only once in a process; the static makes later calls return the
  // first result.
  static const GType type = [] {
    GTypeQuery box;
    g_type_query(GTK_TYPE_BOX, &box);
    // The subclass adds no fields, so the sizes queried from GtkBox serve for it unchanged.
    return g_type_register_static_simple(
        GTK_TYPE_BOX, "PeltoBarBox", box.class_size,
        [](gpointer box_class, gpointer) {
          // Kept for the four overrides, which call the parent's versions; looking them up in the
          // box's own class would find the overrides again and recurse without end.
          bar_box_parent_class = GTK_WIDGET_CLASS(g_type_class_peek_parent(box_class));
          auto* widget = GTK_WIDGET_CLASS(box_class);
          widget->get_preferred_width = clamp_minimum_width;
          widget->get_preferred_width_for_height = clamp_minimum_width_for_height;
          widget->get_preferred_height = clamp_minimum_height;
          widget->get_preferred_height_for_width = clamp_minimum_height_for_width;
        },
        box.instance_size, nullptr, static_cast<GTypeFlags>(0));
  }();
  return type;
}

GtkWidget* bar_box() {
  return GTK_WIDGET(g_object_new(bar_box_type(), "orientation", GTK_ORIENTATION_VERTICAL, nullptr));
}

}  // namespace

// The order matters: the address is made absolute before helpers take it, and the view and its
// frame exist before the helpers that listen to the one and fill the other.
WebView::WebView(ViewServices& services, const WindowDescription& d, const std::vector<std::string>& scripts,
                 EventListener listener, WindowActions window_actions)
    : services_(services), listener_(std::move(listener)), window_actions_(std::move(window_actions)) {
  site_address_ = absolute_address(d.url);
  // The engine blocks sound that plays without a click unless the view's policies allow it.
  auto policies = GObjectPtr<WebKitWebsitePolicies>::adopt(
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));
  // Context, script manager and ephemeral mode can only be given while the view is made. The view
  // takes its own references, so the temporaries may go at the end of the statement.
  view_ = GObjectPtr<WebKitWebView>::adopt(WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", services.engine, "user-content-manager",
                   page_scripts(scripts).get(), "settings", view_settings(d).get(), "website-policies",
                   policies.get(), "is-ephemeral", d.incognito, nullptr)));
  // A transparent view skips the theme's painting altogether, whose handlers would otherwise put
  // an opaque colour over the clear one.
  if (d.transparent) {
    GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view_.get(), &clear);
  } else {
    paint_background_for_theme(d.theme);
  }
  build_frame();
  // When the main view has no page of the site to go back to, it loads the start address afresh.
  attach_common_behaviours(true, [this] { load(site_address_); });

  recovery_ = std::make_unique<PageRecovery>(view_.get());
  unresponsive_bar_ = std::make_unique<UnresponsiveBar>(
      view_.get(), [this](GtkWidget* bar) { place_bar(BarEdge::top, bar, bar_order::unresponsive); });
  permission_prompt_ = std::make_unique<PermissionPrompt>(
      view_.get(), services.site_permissions,
      [this](GtkWidget* bar) { place_bar(BarEdge::top, bar, bar_order::permission); });
  site_permissions_dialog_ = std::make_unique<SitePermissionsDialog>(view_.get(), services.site_permissions);
  // The callback runs when a popup opens, not here, so it may use unread_count_, which is set
  // further down.
  popups_ = std::make_unique<PopupWindows>(
      view_.get(), logical(d.width), logical(d.height), services.downloads,
      [this, &services](WebKitWebView* popup_view) {
        // A popup's Ctrl+W closes the popup (its own frame sees to that); Ctrl+Q quits.
        auto frame = std::make_shared<WebView>(services, popup_view, site_address_, [this](BrowserAction action) {
          if (action == BrowserAction::quit && window_actions_) window_actions_(action);
        });
        // A badge set from a popup goes to this window's counter. The popup holds it weakly, so
        // the counter still ends with the main window.
        frame->launcher_ = unread_count_;
        // The list holds weak pointers only, so closed popups leave dead entries, swept out as the
        // next one opens.
        std::erase_if(popup_frames_, [](const auto& open) { return open.expired(); });
        popup_frames_.push_back(frame);
        // The closing callback holds the frame weakly; a strong pointer there, kept beside the
        // frame, could keep a closed popup alive.
        return PopupWindows::Frame{frame, frame->widget(), [weak = std::weak_ptr<WebView>(frame)] {
                                     if (auto popup = weak.lock()) popup->close_popup();
                                   }};
      });
  unread_count_ = std::make_shared<UnreadCount>(view_.get(), services.desktop_entry, site_address_, services.local_scheme);
  launcher_ = unread_count_;
  if (d.drag_drop_enabled) file_drops_ = std::make_unique<FileDrops>(view_.get(), listener_);
}

// Takes a reference to a view that is already made, so settings, scripts and policies are not
// touched here. Without a permission prompt or popup windows of its own, it relies on what the
// services already know.
WebView::WebView(ViewServices& services, WebKitWebView* popup_view, std::string site_address,
                 WindowActions window_actions)
    : services_(services),
      view_(GObjectPtr<WebKitWebView>::ref(popup_view)),
      window_actions_(std::move(window_actions)),
      site_address_(std::move(site_address)) {
  popup_ = true;
  build_frame();
  // A popup that never showed a page of the site has nothing to go back to: it closes.
  attach_common_behaviours(false, [this] { close_popup(); });
}

// Handlers go first, so nothing below calls back into a half-ended object. The helpers follow
// while the view still exists, and the bars come last because helpers may still hold handlers on
// them.
WebView::~WebView() {
  g_signal_handlers_disconnect_by_data(view_.get(), this);
  g_signal_handlers_disconnect_by_data(gtk_settings_get_default(), this);
  if (frame_) g_signal_handlers_disconnect_by_data(frame_, this);
  watch_focus_of(nullptr);
  window_destroyed();
  file_drops_.reset();
  origin_bar_.reset();
  sign_in_prompt_.reset();
  find_bar_.reset();
  fullscreen_hint_.reset();
  shelf_.reset();
  unresponsive_bar_.reset();
  remove_bars();
}

// Keeps bars_ sorted by order within each edge; a bar of equal order goes after those already
// there. With orders 10 and 30 at the top, a new 20 gets position 1.
void WebView::place_bar(BarEdge edge, GtkWidget* bar, int order) {
  if (!frame_) return;
  GtkWidget* box = edge == BarEdge::top ? top_bars_ : bottom_bars_;
  int position = 0;
  auto at = bars_.begin();
  for (; at != bars_.end(); ++at) {
    // The list mixes both edges, while the position counts only the bars in the one box.
    if (at->edge != edge) continue;
    if (at->order > order) break;
    ++position;
  }
  // The reference keeps the widget valid for remove_bars() even if the window, and the box with
  // it, is destroyed before.
  bars_.insert(at, PlacedBar{edge, order, GObjectPtr<GtkWidget>::ref(bar)});
  gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
  gtk_box_reorder_child(GTK_BOX(box), bar, position);
}

void WebView::remove_bars() {
  for (auto& placed : bars_) {
    GtkWidget* bar = placed.widget.get();
    // After the window's end a bar has no parent any more, and only the destroy is left to do.
    if (GtkWidget* parent = gtk_widget_get_parent(bar)) gtk_container_remove(GTK_CONTAINER(parent), bar);
    gtk_widget_destroy(bar);
  }
  bars_.clear();
}

// A bar that closes, or a button of it that goes, leaves the window with no focus, and the keys
// the user types then reach nothing: they go back to the page, whatever closed the bar.
void WebView::watch_focus_of(GtkWidget* toplevel) {
  // Lets go of the former window before taking the new one, so a frame moved between windows
  // listens to one at a time. A null toplevel only lets go.
  if (focus_window_) g_signal_handlers_disconnect_by_data(focus_window_, this);
  // A focus return still queued was meant for the former window.
  if (focus_return_) g_source_remove(focus_return_);
  focus_return_ = 0;
  focus_window_ = GTK_IS_WINDOW(toplevel) ? toplevel : nullptr;
  if (!focus_window_) return;
  g_signal_connect(focus_window_, "set-focus", G_CALLBACK(+[](GtkWindow*, GtkWidget* focus, WebView* self) {
                     if (!focus) self->keyboard_lost();
                   }),
                   this);
}

void WebView::keyboard_lost() {
  if (focus_return_) return;
  // Put off until the main loop is idle, because the focus may be empty only for a moment on its
  // way from one widget to another.
  focus_return_ = g_idle_add(+[](gpointer data) -> gboolean {
    auto* self = static_cast<WebView*>(data);
    self->focus_return_ = 0;
    GtkWidget* view = GTK_WIDGET(self->view_.get());
    // Looks again now: by this time another widget may have the focus, the window may be gone, or
    // the page may be hidden.
    if (self->focus_window_ && !gtk_window_get_focus(GTK_WINDOW(self->focus_window_)) && gtk_widget_get_mapped(view))
      gtk_widget_grab_focus(view);
    return G_SOURCE_REMOVE;
  }, this);
}

// What shows until the first page is committed: on a dark desktop not a white flash. After that
// the engine's white stands under pages that set no background of their own.
void WebView::paint_background_for_theme(std::optional<Theme> chosen) {
  chosen_theme_ = chosen;
  paint_background();
  g_signal_connect_swapped(gtk_settings_get_default(), "notify::gtk-application-prefer-dark-theme",
                           G_CALLBACK(+[](WebView* self) { self->paint_background(); }), this);
  g_signal_connect(view_.get(), "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, WebView* self) {
                     // Counts only the first commit; later loads leave the engine's white in
                     // place.
                     if (event != WEBKIT_LOAD_COMMITTED || self->first_page_committed_) return;
                     self->first_page_committed_ = true;
                     self->paint_background();
                   }),
                   this);
  // Painting without the GPU, the view shows nothing of its own until the page process sends its
  // first frame, and a colour the same as the engine's own sends none: the window's grey would
  // show. So the colour is laid under the view's frames here.
  g_signal_connect(view_.get(), "draw", G_CALLBACK(+[](GtkWidget* widget, cairo_t* cr, WebView*) {
                     GdkRGBA color;
                     webkit_web_view_get_background_color(WEBKIT_WEB_VIEW(widget), &color);
                     gdk_cairo_set_source_rgba(cr, &color);
                     cairo_paint(cr);
                     // The handler runs before the view's own drawing, and FALSE lets that go on,
                     // so the page's frames land on top of the colour.
                     return FALSE;
                   }),
                   this);
}

// A chosen theme wins; with none, the desktop's preference decides. A dark result gives the grey
// 0x24 (36 of 255, about 0.14) until the first commit, and white from then on, so calling this
// again at any time is harmless.
void WebView::paint_background() {
  gboolean dark = chosen_theme_ == Theme::dark;
  if (!chosen_theme_)
    g_object_get(gtk_settings_get_for_screen(gtk_widget_get_screen(GTK_WIDGET(view_.get()))),
                 "gtk-application-prefer-dark-theme", &dark, nullptr);
  GdkRGBA color{1, 1, 1, 1};
  if (!first_page_committed_ && dark) color = {0x24 / 255.0, 0x24 / 255.0, 0x24 / 255.0, 1};
  webkit_web_view_set_background_color(view_.get(), &color);
}

// The frame holds, from top to bottom, the top bars, the page under its overlay and the bottom
// bars. Only the overlay expands, so a bar that appears takes its height from the page.
void WebView::build_frame() {
  frame_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  top_bars_ = bar_box();
  bottom_bars_ = bar_box();
  gtk_box_pack_start(GTK_BOX(frame_), top_bars_, FALSE, FALSE, 0);
  over_view_ = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(over_view_), GTK_WIDGET(view_.get()));
  gtk_box_pack_start(GTK_BOX(frame_), over_view_, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(frame_), bottom_bars_, FALSE, FALSE, 0);
  // Done while the bar boxes are still empty: bars placed later decide for themselves when to
  // show.
  gtk_widget_show_all(frame_);
  // Keys typed in the bars around the page; the page's own keys never come this way.
  g_signal_connect(frame_, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* event, WebView* self) {
                     // FALSE leaves the key to the page when it has the focus; the same key must
                     // not be handled here too.
                     if (gtk_widget_has_focus(GTK_WIDGET(self->view_.get()))) return FALSE;
                     return self->bar_key(event) ? TRUE : FALSE;
                   }),
                   this);
  // Runs when the frame enters, leaves or changes its window, so the focus watch follows the
  // current toplevel.
  g_signal_connect(frame_, "hierarchy-changed", G_CALLBACK(+[](GtkWidget* frame, GtkWidget*, WebView* self) {
                     self->watch_focus_of(gtk_widget_get_toplevel(frame));
                   }),
                   this);
  // Destroyed with its window: nothing may show a dialog over that window or mark it any more.
  g_signal_connect_swapped(frame_, "destroy", G_CALLBACK(+[](WebView* self) {
                             // Taken off first, since destruction also changes the hierarchy and
                             // can emit "destroy" more than once.
                             g_signal_handlers_disconnect_by_data(self->frame_, self);
                             self->watch_focus_of(nullptr);
                             // Null from before the helpers are dropped, so that one which asks
                             // for a bar on its way out finds no box to put it in.
                             self->frame_ = self->top_bars_ = self->over_view_ = self->bottom_bars_ = nullptr;
                             self->window_destroyed();
                           }),
                           this);
}

// Runs once for each view. The channel to the page process comes before the parts that are handed
// a reference to it.
void WebView::attach_common_behaviours(bool main_view, std::function<void()> no_site_page) {
  // Before anything else listens to the view's "close": a close it asks for is held until the page lets go.
  // Over the page, not above it: the page waits on the answer and cannot draw itself again at
  // another size meanwhile.
  leave_prompt_ = std::make_unique<LeavePrompt>(view_.get(), main_view, [this](GtkWidget* bar) {
    if (!over_view_) return;
    gtk_widget_set_valign(bar, GTK_ALIGN_START);
    gtk_overlay_add_overlay(GTK_OVERLAY(over_view_), bar);
  });
  page_process_ = std::make_unique<PageProcessChannel>(view_.get(), url_origin(site_address_),
                                                       local_origin(services_.local_scheme));
  pasted_pictures_ = std::make_unique<PastedPictures>(view_.get(), *page_process_, url_origin(site_address_),
                                                      local_origin(services_.local_scheme));
  // A popup has no bar of its own to ask in: it gets what the user answered the main window.
  clipboard_reads_ = std::make_unique<ClipboardReads>(
      *page_process_, [this](const std::string& origin, SitePermission permission, std::function<void(bool)> answer) {
        if (permission_prompt_) return permission_prompt_->ask(origin, permission, std::move(answer));
        // Without a prompt, only a plain allow counts; a verdict of any other kind answers no.
        answer(services_.site_permissions.judge(origin, permission) == PermissionVerdict::allow);
      });
  take_site_requests();
  fit_emoji_chooser_to_narrow_windows();
  scale_text_only(view_.get());
  navigation_guard_ = std::make_unique<NavigationGuard>(view_.get(), services_.local_scheme, [this](const std::string& uri) {
    if (frame_) external_link_prompt().ask(uri);
  });
  origin_bar_ = std::make_unique<OriginBar>(
      view_.get(), site_address_, services_.local_scheme, services_.link_scope,
      [this](GtkWidget* bar) { place_bar(BarEdge::top, bar, bar_order::origin); }, std::move(no_site_page));
  sign_in_prompt_ = std::make_unique<SignInPrompt>(
      view_.get(), [this](GtkWidget* bar) { place_bar(BarEdge::top, bar, bar_order::sign_in); });
  fullscreen_hint_ = std::make_unique<FullScreenHint>(view_.get(), [this](GtkWidget* hint) {
    if (!over_view_) return;
    gtk_overlay_add_overlay(GTK_OVERLAY(over_view_), hint);
    // The hint lies over the page but lets clicks through to it.
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(over_view_), hint, TRUE);
  });
  browser_keys_ =
      std::make_unique<BrowserKeys>(view_.get(), [this](BrowserAction action) { carry_out(action); });
  context_menu_ = std::make_unique<ContextMenu>(view_.get(), services_.link_scope, [this](const std::string& address) {
    services_.downloads.save_as(view_.get(), address);
  });
  services_.downloads.attach(view_.get(), {
                                              .changed = [this](Download& download) { shelf().show(download); },
                                              .seen =
                                                  [this] {
                                                    // "Seen" asks for the active window, the check below
                                                    // only for a visible one: a window behind another is
                                                    // on screen but not seen.
                                                    GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view_.get()));
                                                    return GTK_IS_WINDOW(window) && gtk_window_is_active(GTK_WINDOW(window));
                                                  },
                                              .on_screen =
                                                  [this] {
                                                    GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view_.get()));
                                                    return GTK_IS_WINDOW(window) && gtk_widget_get_visible(window);
                                                  },
                                          });
  // The frame's end and the destructor both reach window_destroyed(); this flag makes the detach
  // happen once.
  downloads_attached_ = true;
  g_signal_connect(view_.get(), "show-notification",
                   G_CALLBACK(+[](WebKitWebView* view, WebKitNotification* notification, WebView* self) {
                     // TRUE tells the engine the notification is taken care of; FALSE leaves it to
                     // the engine's default.
                     return self->services_.notifications.show(view, notification) ? TRUE : FALSE;
                   }),
                   this);
}

// Can run twice, from the frame's "destroy" and again from the destructor: resetting an empty
// pointer does nothing. Dropping unread_count_ also makes the popups' weak pointers to it expire.
void WebView::window_destroyed() {
  // What is still arriving stops with the window, and leaves no partial file.
  if (downloads_attached_) services_.downloads.detach(view_.get());
  downloads_attached_ = false;
  external_link_prompt_.reset();
  share_sheet_.reset();
  unread_count_.reset();
  popups_.reset();
  site_permissions_dialog_.reset();
  permission_prompt_.reset();
}

// Made for the first download that has something to show. place_bar() runs only then, so the shelf
// is not packed twice.
DownloadShelf& WebView::shelf() {
  if (!shelf_) {
    shelf_ = std::make_unique<DownloadShelf>([this](const Download& download) { services_.downloads.dismiss(download); });
    place_bar(BarEdge::bottom, shelf_->widget(), bar_order::downloads);
  }
  return *shelf_;
}

// Needs the frame: callers check frame_ first, because a prompt made after the window's end would
// have no place for its bar.
ExternalLinkPrompt& WebView::external_link_prompt() {
  if (!external_link_prompt_)
    external_link_prompt_ = std::make_unique<ExternalLinkPrompt>(
        view_.get(), [this](GtkWidget* bar) { place_bar(BarEdge::top, bar, bar_order::link_question); });
  return *external_link_prompt_;
}

// Each request has to be answered: both handlers reply on their early exits too, or the page's
// call would be left waiting.
void WebView::take_site_requests() {
  page_process_->on("share", [this](PageProcessChannel::Request request) {
    if (!frame_) return request.reply(site_ability_refusal("AbortError", "The window is closing."));
    if (!share_sheet_)
      share_sheet_ = std::make_unique<ShareSheet>(view_.get(), services_.link_scope, [this](GtkWidget* bar) {
        place_bar(BarEdge::top, bar, bar_order::share);
      });
    share_sheet_->ask(std::move(request));
  });
  page_process_->on("app-badge", [this](PageProcessChannel::Request request) {
    const AppBadgeCheck check = read_app_badge_request(request.arguments);
    if (!check.error.empty()) return request.reply(site_ability_refusal("NotAllowedError", check.message));
    // With the main window gone the badge has nowhere to go; the page is still told it succeeded.
    if (auto launcher = launcher_.lock()) launcher->set_badge(check.badge);
    request.reply(site_ability_value(nullptr));
  });
}

// Actions that concern the page return from their case. Those that break out go to the window,
// which also decides what closing the main view means.
void WebView::carry_out(BrowserAction action) {
  switch (action) {
    case BrowserAction::find:
      find();
      return;
    case BrowserAction::find_next:
    case BrowserAction::find_previous:
      // With no search open there is no next match, so the key opens the bar instead.
      if (!find_bar_ || !find_bar_->is_open()) return find();
      action == BrowserAction::find_next ? find_bar_->next() : find_bar_->previous();
      return;
    case BrowserAction::print:
      print();
      return;
    case BrowserAction::close_window:
      if (!popup_) break;
      close_popup();
      return;
    case BrowserAction::next_pane:
    case BrowserAction::previous_pane:
      move_focus(action == BrowserAction::next_pane);
      return;
    default:
      break;
  }
  if (window_actions_) window_actions_(action);
}

// Asks the popups first, then the main page, and calls `close` only if all of them agree. One
// refusal ends the chain, and nothing is closed on the way by this code.
void WebView::ask_before_closing(std::function<void()> close) {
  std::erase_if(popup_frames_, [](const auto& open) { return open.expired(); });
  ask_in_turn(popup_frames_, 0, std::move(close));
}

// Asks one page at a time, each answer starting the next question. With popups A and B, A's yes
// calls this again with next at 1, B's yes with 2, and past the end the main page is asked.
void WebView::ask_in_turn(std::vector<std::weak_ptr<WebView>> popups, std::size_t next, std::function<void()> close) {
  for (; next < popups.size(); ++next) {
    auto popup = popups[next].lock();
    // A popup may have closed while an earlier one was being asked.
    if (!popup) continue;
    // `popup` is a strong pointer taken before the list moves into the callback, so the call does
    // not depend on the moved list.
    popup->leave_prompt_->ask_before_closing(
        [this, popups = std::move(popups), next, close = std::move(close)](bool leave) mutable {
          if (leave) ask_in_turn(std::move(popups), next + 1, std::move(close));
        });
    return;
  }
  leave_prompt_->ask_before_closing([close = std::move(close)](bool leave) {
    if (leave) close();
  });
}

// Agreement alone closes nothing: the prompt also holds back the view's own close, which
// let_view_close() releases.
void WebView::close_popup() {
  leave_prompt_->ask_before_closing([this](bool leave) {
    if (leave) leave_prompt_->let_view_close();
  });
}

void WebView::find() {
  if (!frame_) return;
  if (!find_bar_)
    find_bar_ = std::make_unique<FindBar>(view_.get(),
                                          [this](GtkWidget* bar) { place_bar(BarEdge::top, bar, bar_order::find); });
  find_bar_->open();
}

bool WebView::bar_key(const GdkEventKey* event) {
  // The mask covers only modifiers used in shortcuts, so Escape still counts as plain with Caps
  // Lock on.
  const bool plain = !(event->state & gtk_accelerator_get_default_mod_mask());
  if (event->keyval == keysym::Escape && plain) {
    GtkWidget* toplevel = gtk_widget_get_toplevel(frame_);
    // False when no bar of ours held the focus; the key then travels on, for instance to an info
    // bar.
    return GTK_IS_WINDOW(toplevel) && close_bar_holding(gtk_window_get_focus(GTK_WINDOW(toplevel)));
  }
  return browser_keys_ && browser_keys_->take(event);
}

// Escape in a bar of ours closes it from whichever of its widgets has the keyboard, and gives
// the keyboard back to the page. (The info bars close themselves on Escape.)
bool WebView::close_bar_holding(GtkWidget* focus) {
  // The bar holding the focus is the one that closes; another open bar stays.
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
    // GTK returns a new list but keeps the widgets, so only the list is freed.
    GListPtr children(gtk_container_get_children(GTK_CONTAINER(box)));
    for (GList* child = children.get(); child; child = child->next) {
      auto* bar = static_cast<GtkWidget*>(child->data);
      // Visibility alone does not tell whether the find bar is open, so a closed one is left out
      // by its own state.
      const bool closed_find_bar = find_bar_ && find_bar_->holds(bar) && !find_bar_->is_open();
      if (gtk_widget_is_visible(bar) && !closed_find_bar) panes.push_back(bar);
    }
  };
  add_shown(top_bars_);
  panes.push_back(view);
  add_shown(bottom_bars_);

  GtkWidget* toplevel = gtk_widget_get_toplevel(frame_);
  GtkWidget* focus = GTK_IS_WINDOW(toplevel) ? gtk_window_get_focus(GTK_WINDOW(toplevel)) : nullptr;
  const std::size_t count = panes.size();
  // Starts from the page, which also serves when nothing, or something outside the panes, has the
  // focus.
  std::size_t at = std::find(panes.begin(), panes.end(), view) - panes.begin();
  for (std::size_t i = 0; i < count; ++i)
    if (focus && (focus == panes[i] || gtk_widget_is_ancestor(focus, panes[i]))) at = i;
  // Tries each other pane once and stops before coming back to the start. With three panes and the
  // page at 1, going back tries (1 + 2) % 3 = 0, then (1 + 1) % 3 = 2; adding count - step avoids
  // an unsigned value below zero.
  for (std::size_t step = 1; step < count; ++step) {
    GtkWidget* next = panes[(at + (forward ? step : count - step)) % count];
    if (next == view) {
      gtk_widget_grab_focus(view);
      return;
    }
    // False means the bar has nothing to focus, and the next pane gets its turn.
    if (gtk_widget_child_focus(next, forward ? GTK_DIR_TAB_FORWARD : GTK_DIR_TAB_BACKWARD)) return;
  }
}

void WebView::print() {
  GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view_.get()));
  auto operation = GObjectPtr<WebKitPrintOperation>::adopt(webkit_print_operation_new(view_.get()));
  // The dialog belongs to the window the view is in, or stands alone if there is none.
  webkit_print_operation_run_dialog(operation.get(), GTK_IS_WINDOW(window) ? GTK_WINDOW(window) : nullptr);
}

// An address with a scheme is returned as it is; others are paths on the local origin, so "inbox"
// and "/inbox" come to the same address.
std::string WebView::absolute_address(const std::string& address) const {
  if (g_uri_peek_scheme(address.c_str())) return address;
  return local_origin(services_.local_scheme) + (address.starts_with('/') ? "" : "/") + address;
}

void WebView::load(const std::string& address) {
  const std::string uri = absolute_address(address);
  // Told before the load begins, so that the guard can know this navigation as the program's when
  // the engine asks about it.
  navigation_guard_->expect_program_load(uri);
  webkit_web_view_load_uri(view_.get(), uri.c_str());
}

int WebView::scale_factor() const { return gtk_widget_get_scale_factor(GTK_WIDGET(view_.get())); }

// The view's corner within its window, not on the screen. GTK counts in logical pixels: a corner
// at (0, 46) with a scale factor of 2 gives (0, 92).
PhysicalPosition WebView::position() const {
  int x = 0, y = 0;
  GtkWidget* view = GTK_WIDGET(view_.get());
  gtk_widget_translate_coordinates(view, gtk_widget_get_toplevel(view), 0, 0, &x, &y);
  const int s = scale_factor();
  return {x * s, y * s};
}

// The page's area without the bars, in physical pixels: 800 by 600 at a scale factor of 2 gives
// 1600 by 1200.
PhysicalSize WebView::size() const {
  GtkAllocation allocation;
  gtk_widget_get_allocation(GTK_WIDGET(view_.get()), &allocation);
  const int s = scale_factor();
  return {static_cast<std::uint32_t>(allocation.width * s), static_cast<std::uint32_t>(allocation.height * s)};
}

void WebView::toggle_developer_tools() {
  // With the settings that view_settings() makes, this returns here.
  if (!webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(view_.get()))) return;
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(view_.get());
  // An inspector in a window of its own is not attached but has a web view, so both are checked to
  // tell that it is open.
  if (webkit_web_inspector_is_attached(inspector) || webkit_web_inspector_get_web_view(inspector)) {
    webkit_web_inspector_close(inspector);
  } else {
    webkit_web_inspector_show(inspector);
  }
}

}  // namespace pelto
