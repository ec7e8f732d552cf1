/*
 * Decides permission requests from two sources, the web view's "permission-request" signal and
 * callers of ask(), in one shared path. Each becomes a Pending that take() judges against the
 * stored permissions: a verdict of allow or deny is settled at once, and the rest queue in
 * pending_ for the bar. The bar shows the front of that queue, and on_response() removes it,
 * records a yes or no, settles it and moves on. asking_ and telling_ say what the bar currently
 * shows, so both must change together with it.
 */
#include "gtk/view/permission_prompt.hpp"

#include <glib/gi18n.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <utility>

#include "core/filled_text.hpp"
#include "core/url_origin.hpp"
#include "gtk/base/program_name.hpp"
#include "gtk/desktop/site_permissions.hpp"
#include "gtk/view/bar_buttons.hpp"

namespace pelto {
namespace {

// Positive values, because GTK's own response ids are negative: the bar's close button can't be
// taken for either answer.
enum Response { allow = 1, dont_allow = 2 };

// "m.example.com" for "https://m.example.com": the name a person knows the site by.
std::string site_name(const std::string& origin) {
  const auto authority = origin.find("://");
  return authority == std::string::npos ? origin : origin.substr(authority + 3);
}

// Carries out a decision without recording it. A Pending from ask() has a callback and no engine
// request, so the callback is tested first. The parameter is `auto` because Pending is private to
// PermissionPrompt and can't be named here.
void settle(const auto& pending, bool allowed) {
  if (pending.answer) return pending.answer(allowed);
  if (allowed)
    webkit_permission_request_allow(pending.request.get());
  else
    webkit_permission_request_deny(pending.request.get());
}

}  // namespace

std::optional<SitePermission> requested_permission(WebKitPermissionRequest* request) {
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return SitePermission::notifications;
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) return SitePermission::location;
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    // Tested before audio and video, since whatever gets past all the tests below is reported as a
    // microphone request.
    if (webkit_user_media_permission_is_for_display_device(media)) return SitePermission::screen_sharing;
    const bool audio = webkit_user_media_permission_is_for_audio_device(media);
    const bool video = webkit_user_media_permission_is_for_video_device(media);
    if (audio && video) return SitePermission::camera_and_microphone;
    return video ? SitePermission::camera : SitePermission::microphone;
  }
  return std::nullopt;
}

PermissionPrompt::PermissionPrompt(WebKitWebView* view, SitePermissions& permissions, Placement place)
    : view_(view), permissions_(permissions), place_(std::move(place)) {
  g_signal_connect(view_, "permission-request",
                   G_CALLBACK(+[](WebKitWebView*, WebKitPermissionRequest* request, PermissionPrompt* self) {
                     // TRUE tells WebKit that the request is taken care of here, now or later;
                     // FALSE leaves it to the engine's default handling.
                     return self->on_request(request) ? TRUE : FALSE;
                   }),
                   this);
  // A new page does not inherit the questions of the one it replaces; a load that turns out to be
  // a download replaces nothing, so the page's questions stay until it goes.
  g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, PermissionPrompt* self) {
                     if (event == WEBKIT_LOAD_COMMITTED) self->drop_all();
                   }),
                   this);
}

// Signals are disconnected before the waiting requests are refused. drop_all() may still move the
// focus to view_, so the view has to outlive this object.
PermissionPrompt::~PermissionPrompt() {
  g_signal_handlers_disconnect_by_data(view_, this);
  if (bar_) g_signal_handlers_disconnect_by_data(bar_.get(), this);
  drop_all();
}

bool PermissionPrompt::on_request(WebKitPermissionRequest* request) {
  const auto permission = requested_permission(request);
  if (!permission) return false;
  const char* uri = webkit_web_view_get_uri(view_);
  // The reference keeps the request alive after the signal handler returns, as the user may answer
  // much later. The origin is fixed now, from the page that is asking.
  take({GObjectPtr<WebKitPermissionRequest>::ref(request), url_origin(uri ? uri : ""), *permission, {}});
  return true;
}

// `answer` can run before this returns, when the verdict is already known.
void PermissionPrompt::ask(std::string origin, SitePermission permission, std::function<void(bool allowed)> answer) {
  take({{}, std::move(origin), permission, std::move(answer)});
}

void PermissionPrompt::take(Pending pending) {
  switch (permissions_.judge(pending.origin, pending.permission)) {
    case PermissionVerdict::allow:
      return settle(pending, true);
    case PermissionVerdict::deny:
      return settle(pending, false);
    case PermissionVerdict::ask:
      break;
  }
  pending_.push_back(std::move(pending));
  show_next();
}

void PermissionPrompt::show_next() {
  // Only asking_ holds a new question back. A notice from tell_unsaved() doesn't, so the question
  // replaces it.
  if (pending_.empty() || asking_) return;
  if (!bar_) {
    // Built on the first question and then reused, hidden between questions; this is also why
    // place_ runs only once.
    bar_ = GObjectPtr<GtkWidget>::adopt(gtk_info_bar_new());
    GtkInfoBar* bar = GTK_INFO_BAR(bar_.get());
    gtk_info_bar_set_message_type(bar, GTK_MESSAGE_QUESTION);
    gtk_info_bar_set_show_close_button(bar, TRUE);
    // The question, then the answers below it: a phone-sized window has no room beside the words.
    GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    question_ = gtk_label_new(nullptr);
    GtkWidget* remembered = remembered_ = gtk_label_new(
        _("Your answer is remembered. You can change it under Site Permissions in the page's context menu."));
    for (GtkWidget* label : {question_, remembered}) {
      gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
      gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
      gtk_label_set_xalign(GTK_LABEL(label), 0);
      gtk_box_pack_start(GTK_BOX(content), label, FALSE, FALSE, 0);
    }
    gtk_style_context_add_class(gtk_widget_get_style_context(remembered), GTK_STYLE_CLASS_DIM_LABEL);
    GtkWidget* answers = answers_ = bar_buttons_new();
    for (auto [words, response] : {std::pair{_("_Don't Allow"), dont_allow}, std::pair{_("_Allow"), allow}}) {
      GtkWidget* button = gtk_button_new_with_mnemonic(words);
      // The button carries its own answer, so one handler serves both.
      g_object_set_data(G_OBJECT(button), "response", GINT_TO_POINTER(response));
      g_signal_connect(button, "clicked", G_CALLBACK(+[](GtkButton* clicked, PermissionPrompt* self) {
                         self->on_response(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(clicked), "response")));
                       }),
                       this);
      bar_buttons_add(answers, button);
    }
    gtk_box_pack_start(GTK_BOX(content), answers, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(bar)), content);
    gtk_widget_show_all(content);
    // The close button and Escape: no answer.
    g_signal_connect(bar, "response", G_CALLBACK(+[](GtkInfoBar*, int response, PermissionPrompt* self) {
                       self->on_response(response);
                     }),
                     this);
    place_(bar_.get());
  }
  const Pending& next = pending_.front();
  // Undoes what tell_unsaved() may have changed: the message type, the hidden hint and the hidden
  // answers.
  telling_ = false;
  gtk_info_bar_set_message_type(GTK_INFO_BAR(bar_.get()), GTK_MESSAGE_QUESTION);
  gtk_widget_show(remembered_);
  gtk_widget_show(answers_);
  gtk_label_set_text(GTK_LABEL(question_), permission_question(next.permission, site_name(next.origin)).c_str());
  asking_ = true;
  gtk_widget_show(bar_.get());
}

void PermissionPrompt::hide() {
  asking_ = false;
  telling_ = false;
  if (!bar_) return;
  // The page gets the keyboard back when the bar had it.
  GtkWidget* toplevel = gtk_widget_get_toplevel(bar_.get());
  GtkWidget* focus = GTK_IS_WINDOW(toplevel) ? gtk_window_get_focus(GTK_WINDOW(toplevel)) : nullptr;
  // Has to be read before the bar is hidden, because hiding a widget takes the focus away from it.
  const bool had_focus = focus && gtk_widget_is_ancestor(focus, bar_.get());
  gtk_widget_hide(bar_.get());
  if (had_focus) gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void PermissionPrompt::on_response(int response) {
  // While the notice is up no question is being asked, so any response just closes it.
  if (telling_) {
    hide();
    return;
  }
  if (pending_.empty() || !asking_) return;
  // Taken off the queue before it is settled, because its callback may call ask() and change
  // pending_.
  Pending answered = std::move(pending_.front());
  pending_.pop_front();
  hide();
  bool unsaved = false;
  if (response == allow || response == dont_allow) {
    const bool allowed = response == allow;
    // Recorded before the queue is judged again below, so that the new answer can count there. A
    // failed save doesn't stop the answer from being carried out.
    unsaved = !permissions_.remember(answered.origin, answered.permission, allowed);
    settle(answered, allowed);
  } else {
    // Closed or Escape: no answer to remember.
    settle(answered, false);
  }
  // Requests that came in meanwhile may be answered by this one.
  while (!pending_.empty()) {
    // With two requests waiting for the same origin and permission, an Allow for the first can
    // settle the second without a bar. The loop stops at the first request that still needs the
    // user; those behind it keep their order.
    auto verdict = permissions_.judge(pending_.front().origin, pending_.front().permission);
    if (verdict == PermissionVerdict::ask) break;
    Pending judged = std::move(pending_.front());
    pending_.pop_front();
    settle(judged, verdict == PermissionVerdict::allow);
  }
  // The notice appears only when no question is waiting; otherwise the next question gets the bar.
  if (unsaved && pending_.empty()) return tell_unsaved();
  show_next();
}

// The answer holds for this run only: said in the bar that took it, until the user closes it or
// the next question comes.
void PermissionPrompt::tell_unsaved() {
  gtk_info_bar_set_message_type(GTK_INFO_BAR(bar_.get()), GTK_MESSAGE_WARNING);
  gtk_label_set_text(GTK_LABEL(question_),
                     // Translators: {program} is the program's name.
                     filled_text(_("Your answer could not be saved. It holds until you close {program}."),
                                 {{"program", program_name()}})
                         .c_str());
  gtk_widget_hide(remembered_);
  gtk_widget_hide(answers_);
  // asking_ stays false here, which lets show_next() take the bar over.
  telling_ = true;
  gtk_widget_show(bar_.get());
}

void PermissionPrompt::drop_all() {
  // An answer may ask again: what it asks joins no list being emptied.
  auto dropped = std::move(pending_);
  // A moved-from deque is valid, but its contents are unspecified; clearing makes it surely empty.
  pending_.clear();
  // Refused through settle() alone, so nothing is remembered and the site can ask again.
  for (auto& pending : dropped) settle(pending, false);
  hide();
}

}  // namespace pelto
