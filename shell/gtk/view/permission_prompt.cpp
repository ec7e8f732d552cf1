#include "gtk/view/permission_prompt.hpp"

#include <glib/gi18n.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "core/url_origin.hpp"
#include "gtk/desktop/site_permissions.hpp"

namespace pelto {
namespace {

enum Response { allow = 1, dont_allow = 2 };

// "m.example.com" for "https://m.example.com": the name a person knows the site by.
std::string site_name(const std::string& origin) {
  const auto authority = origin.find("://");
  return authority == std::string::npos ? origin : origin.substr(authority + 3);
}

}  // namespace

std::optional<SitePermission> requested_permission(WebKitPermissionRequest* request) {
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return SitePermission::notifications;
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) return SitePermission::location;
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    if (webkit_user_media_permission_is_for_display_device(media)) return SitePermission::screen_sharing;
    const bool audio = webkit_user_media_permission_is_for_audio_device(media);
    const bool video = webkit_user_media_permission_is_for_video_device(media);
    if (audio && video) return SitePermission::camera_and_microphone;
    return video ? SitePermission::camera : SitePermission::microphone;
  }
  return std::nullopt;
}

PermissionPrompt::PermissionPrompt(WebKitWebView* view, SitePermissions& permissions)
    : view_(view), permissions_(permissions) {
  g_signal_connect(view_, "permission-request",
                   G_CALLBACK(+[](WebKitWebView*, WebKitPermissionRequest* request, PermissionPrompt* self) {
                     return self->on_request(request) ? TRUE : FALSE;
                   }),
                   this);
  // A new page does not inherit the questions of the one it replaces.
  g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, PermissionPrompt* self) {
                     if (event == WEBKIT_LOAD_STARTED) self->drop_all();
                   }),
                   this);
}

PermissionPrompt::~PermissionPrompt() {
  g_signal_handlers_disconnect_by_data(view_, this);
  drop_all();
}

bool PermissionPrompt::on_request(WebKitPermissionRequest* request) {
  const auto permission = requested_permission(request);
  if (!permission) return false;
  const char* uri = webkit_web_view_get_uri(view_);
  std::string origin = url_origin(uri ? uri : "");
  switch (permissions_.judge(origin, *permission)) {
    case PermissionVerdict::allow:
      webkit_permission_request_allow(request);
      return true;
    case PermissionVerdict::deny:
      webkit_permission_request_deny(request);
      return true;
    case PermissionVerdict::ask:
      break;
  }
  pending_.push_back({GObjectPtr<WebKitPermissionRequest>::ref(request), std::move(origin), *permission});
  if (!dialog_) show_next();
  return true;
}

void PermissionPrompt::show_next() {
  if (pending_.empty()) return;
  const Pending& next = pending_.front();
  const std::string name = site_name(next.origin);
  GtkWidget* parent = gtk_widget_get_toplevel(GTK_WIDGET(view_));
  dialog_ = gtk_message_dialog_new(GTK_IS_WINDOW(parent) ? GTK_WINDOW(parent) : nullptr, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                   GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s",
                                   permission_question(next.permission, name).c_str());
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(dialog_), "%s",
      _("Your answer is remembered. You can change it under Site Permissions in the page's context menu."));
  gtk_window_set_title(GTK_WINDOW(dialog_), _("Permission Request"));
  gtk_dialog_add_buttons(GTK_DIALOG(dialog_), _("_Don't Allow"), dont_allow, _("_Allow"), allow, nullptr);
  // Enter refuses: a prompt that appears while the user types must not turn a key press into a grant.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog_), dont_allow);
  g_signal_connect(dialog_, "response", G_CALLBACK(+[](GtkDialog*, int response, PermissionPrompt* self) {
                     self->on_response(response);
                   }),
                   this);
  g_signal_connect(dialog_, "destroy", G_CALLBACK(+[](GtkWidget* dialog, PermissionPrompt* self) {
                     // Closed with its window: nobody answered.
                     if (self->dialog_ == dialog) {
                       self->dialog_ = nullptr;
                       self->drop_all();
                     }
                   }),
                   this);
  gtk_widget_show(dialog_);
}

void PermissionPrompt::on_response(int response) {
  if (pending_.empty()) return;
  Pending answered = std::move(pending_.front());
  pending_.pop_front();
  GtkWidget* dialog = std::exchange(dialog_, nullptr);
  if (response == allow || response == dont_allow) {
    const bool allowed = response == allow;
    permissions_.remember(answered.origin, answered.permission, allowed);
    if (allowed)
      webkit_permission_request_allow(answered.request.get());
    else
      webkit_permission_request_deny(answered.request.get());
  } else {
    webkit_permission_request_deny(answered.request.get());
  }
  if (dialog) gtk_widget_destroy(dialog);
  // Requests that came in meanwhile may be answered by this one.
  while (!pending_.empty()) {
    auto verdict = permissions_.judge(pending_.front().origin, pending_.front().permission);
    if (verdict == PermissionVerdict::ask) break;
    if (verdict == PermissionVerdict::allow)
      webkit_permission_request_allow(pending_.front().request.get());
    else
      webkit_permission_request_deny(pending_.front().request.get());
    pending_.pop_front();
  }
  show_next();
}

void PermissionPrompt::drop_all() {
  for (auto& pending : pending_) webkit_permission_request_deny(pending.request.get());
  pending_.clear();
  if (GtkWidget* dialog = std::exchange(dialog_, nullptr)) {
    g_signal_handlers_disconnect_by_data(dialog, this);
    gtk_widget_destroy(dialog);
  }
}

}  // namespace pelto
