/*
 * Runs one question or notice at a time in an info bar that is built on first use and then reused.
 * ask() looks up the desktop's handler for the link's scheme and shows either a question or a
 * notice that there is none. open() closes the bar before it hands the link over, and a failure
 * reported later comes back through handover_failed() as a new notice. `asking_` is true while the
 * bar is up, for a notice as well as for a question, and decides whether anything else may be
 * shown.
 */
#include "gtk/view/external_link_prompt.hpp"

#include <glib/gi18n.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "core/filled_text.hpp"
#include "core/view/external_link_prompt.hpp"
#include "gtk/desktop/desktop_launch.hpp"
#include "gtk/view/bar_buttons.hpp"
#include "gtk/view/bar_text.hpp"

namespace pelto {

ExternalLinkPrompt::ExternalLinkPrompt(WebKitWebView* view, Placement place) : view_(view), place_(std::move(place)) {}

// Emptying the shared slot tells a handover callback still on its way that the prompt is gone.
ExternalLinkPrompt::~ExternalLinkPrompt() {
  *self_ = nullptr;
  // The bar is null if no link ever needed it.
  if (!bar_) return;
  // The buttons go with the bar, which the frame takes down right after, or the window already has.
  g_signal_handlers_disconnect_by_data(bar_.get(), this);
  gtk_widget_hide(bar_.get());
}

void ExternalLinkPrompt::build() {
  bar_ = GObjectPtr<GtkWidget>::adopt(gtk_info_bar_new());
  GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  message_ = bar_text_new();
  detail_ = bar_text_new();
  gtk_style_context_add_class(gtk_widget_get_style_context(detail_), GTK_STYLE_CLASS_DIM_LABEL);
  GtkWidget* buttons = bar_buttons_new();
  cancel_ = gtk_button_new_with_mnemonic(_("_Cancel"));
  open_ = gtk_button_new_with_mnemonic(_("_Open"));
  close_ = gtk_button_new_with_mnemonic(_("_Close"));
  g_signal_connect_swapped(cancel_, "clicked", G_CALLBACK(+[](ExternalLinkPrompt* self) { self->close(); }), this);
  g_signal_connect_swapped(close_, "clicked", G_CALLBACK(+[](ExternalLinkPrompt* self) { self->close(); }), this);
  g_signal_connect_swapped(open_, "clicked", G_CALLBACK(+[](ExternalLinkPrompt* self) { self->open(); }), this);
  for (GtkWidget* button : {cancel_, open_, close_}) bar_buttons_add(buttons, button);
  gtk_box_pack_start(GTK_BOX(content), message_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(content), detail_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(content), buttons, FALSE, FALSE, 0);
  gtk_widget_set_hexpand(content, TRUE);
  gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(bar_.get()))), content);
  gtk_widget_show_all(content);
  // Escape, with the keyboard in the bar, opens nothing.
  g_signal_connect(bar_.get(), "close", G_CALLBACK(+[](GtkInfoBar*, ExternalLinkPrompt* self) { self->close(); }), this);
  place_(bar_.get());
}

void ExternalLinkPrompt::ask(const std::string& uri) {
  if (asking_) return;
  GCharPtr scheme(g_uri_parse_scheme(uri.c_str()));
  // An address without a scheme gives null here and ends in the same notice as a scheme nobody
  // handles.
  auto app = GObjectPtr<GAppInfo>::adopt(scheme ? g_app_info_get_default_for_uri_scheme(scheme.get()) : nullptr);
  uri_ = uri;
  app_ = app ? g_app_info_get_display_name(app.get()) : "";
  if (app) {
    // Translators: {app} is the name of the desktop's program for the link, "Mail" or "Calls", say.
    show(filled_text(_("Open this link in {app}?"), {{"app", app_}}), address_for_prompt(uri), true);
  } else {
    show(_("No app is set up to open this link"), address_for_prompt(uri), false);
  }
}

void ExternalLinkPrompt::show(const std::string& message, const std::string& detail, bool question) {
  // The labels and buttons below are null until build() has run.
  if (!bar_) build();
  // The message can contain a program's name, so it is escaped: an app called "A&B" would
  // otherwise make the markup invalid. The detail is set as plain text and needs no escaping.
  GCharPtr bold(g_markup_printf_escaped("<b>%s</b>", message.c_str()));
  gtk_label_set_markup(GTK_LABEL(message_), bold.get());
  gtk_label_set_text(GTK_LABEL(detail_), detail.c_str());
  gtk_widget_set_visible(cancel_, question);
  gtk_widget_set_visible(open_, question);
  // A question shows Cancel and Open, a notice only Close.
  gtk_widget_set_visible(close_, !question);
  gtk_info_bar_set_message_type(GTK_INFO_BAR(bar_.get()), question ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_WARNING);
  asking_ = true;
  gtk_widget_show(bar_.get());
  // A key pressed by habit must not launch anything.
  gtk_widget_grab_focus(question ? cancel_ : close_);
}

void ExternalLinkPrompt::open() {
  // Copied because close() clears `uri_`, and because a later question may overwrite `app_` before
  // a failure is reported.
  const std::string uri = uri_;
  const std::string app = app_;
  // Closed before the handover, since handover_failed() stays silent while `asking_` is set.
  close();
  std::weak_ptr<ExternalLinkPrompt*> prompt = self_;
  open_with_default_handler(uri, [prompt, app](const std::string&) {
    // Does nothing if the prompt has gone: either the lock fails or the slot holds null.
    if (auto self = prompt.lock(); self && *self) (*self)->handover_failed(app);
  });
}

void ExternalLinkPrompt::handover_failed(const std::string& app) {
  // A question asked since is not replaced.
  if (asking_) return;
  // Translators: the desktop could not start {app} with the link the user chose to open in it.
  show(filled_text(_("{app} could not be started with this link."), {{"app", app}}),
       _("Nothing was sent. A very long link, for one, is more than the desktop can hand over."), false);
}

// Shared by Cancel, Close, Escape and open(). Clearing `asking_` lets the next link ask again.
void ExternalLinkPrompt::close() {
  asking_ = false;
  uri_.clear();
  if (bar_) gtk_widget_hide(bar_.get());
}

}  // namespace pelto
