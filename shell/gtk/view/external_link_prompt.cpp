/*
 * Turns one link into one dialog and takes the answer without blocking. ask() picks the question
 * or the notice by whether the desktop has a default program for the link's scheme, keeps the
 * dialog and the link, and returns; the dialog's response signal later runs answered(), which
 * opens the link or not and clears both. A set dialog_ therefore means that ask() does nothing.
 */
#include "gtk/view/external_link_prompt.hpp"

#include <glib/gi18n.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "core/filled_text.hpp"
#include "core/view/external_link_prompt.hpp"
#include "gtk/desktop/desktop_launch.hpp"

namespace pelto {
namespace {

constexpr auto kFlags = static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT);

}  // namespace

ExternalLinkPrompt::~ExternalLinkPrompt() {
  if (!dialog_) return;
  g_signal_handlers_disconnect_by_data(dialog_.get(), this);
  gtk_widget_destroy(dialog_.get());
}

void ExternalLinkPrompt::ask(const std::string& uri) {
  if (dialog_) return;
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view_));
  // A view outside any window has no window as its toplevel; the dialog then opens without a
  // parent.
  GtkWindow* window = GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
  GCharPtr scheme(g_uri_parse_scheme(uri.c_str()));
  // A link without a scheme yields null here and ends in the notice, like a scheme without a
  // handler.
  auto app = GObjectPtr<GAppInfo>::adopt(scheme ? g_app_info_get_default_for_uri_scheme(scheme.get()) : nullptr);
  const std::string address = address_for_prompt(uri);

  GtkWidget* dialog;
  if (app) {
    const std::string question =
        // Translators: {app} is the name of the desktop's program for the link, "Mail" or "Calls", say.
        filled_text(_("Open this link in {app}?"), {{"app", g_app_info_get_display_name(app.get())}});
    dialog = gtk_message_dialog_new(window, kFlags, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", question.c_str());
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), _("_Cancel"), GTK_RESPONSE_CANCEL, _("_Open"), GTK_RESPONSE_ACCEPT,
                           nullptr);
    // A key pressed by habit must not launch anything.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  } else {
    dialog = gtk_message_dialog_new(window, kFlags, GTK_MESSAGE_INFO, GTK_BUTTONS_CLOSE, "%s",
                                    _("No app is set up to open this link"));
  }
  // The address goes in as an argument, not as the format: a "%20" in it would be read as a
  // directive.
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", address.c_str());
  // An address has no spaces to wrap at: it wraps anywhere, so that the dialog fits a phone-sized window.
  GListPtr labels(gtk_container_get_children(GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog)))));
  for (GList* child = labels.get(); child; child = child->next) {
    if (!GTK_IS_LABEL(child->data)) continue;
    gtk_label_set_line_wrap_mode(GTK_LABEL(child->data), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_max_width_chars(GTK_LABEL(child->data), 40);
  }
  const char* program = g_get_application_name();
  gtk_window_set_title(GTK_WINDOW(dialog), program ? program : "");
  dialog_ = GObjectPtr<GtkWidget>::ref(dialog);
  // Copied, because the answer comes after ask() has returned.
  uri_ = uri;
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog*, int response, ExternalLinkPrompt* self) {
                     self->answered(response);
                   }),
                   this);
  gtk_widget_show(dialog);
}

// Cancel, Close and closing the dialog's window just dismiss it. uri_ is used before it is
// cleared, and resetting dialog_ lets the next ask() through.
void ExternalLinkPrompt::answered(int response) {
  if (response == GTK_RESPONSE_ACCEPT) open_with_default_handler(uri_);
  g_signal_handlers_disconnect_by_data(dialog_.get(), this);
  gtk_widget_destroy(dialog_.get());
  dialog_ = {};
  uri_.clear();
}

}  // namespace pelto
