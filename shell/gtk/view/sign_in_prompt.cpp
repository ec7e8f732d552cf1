#include "gtk/view/sign_in_prompt.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace pelto {
namespace {

bool asks_for_password(WebKitAuthenticationScheme scheme) {
  switch (scheme) {
    case WEBKIT_AUTHENTICATION_SCHEME_CLIENT_CERTIFICATE_REQUESTED:
    case WEBKIT_AUTHENTICATION_SCHEME_CLIENT_CERTIFICATE_PIN_REQUESTED:
    case WEBKIT_AUTHENTICATION_SCHEME_SERVER_TRUST_EVALUATION_REQUESTED:
      return false;
    default:
      return true;
  }
}

GtkWidget* wrapped_label(const std::string& text) {
  GtkWidget* label = gtk_label_new(text.c_str());
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 40);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  return label;
}

GtkWidget* field(GtkGrid* grid, int row, const char* mnemonic) {
  GtkWidget* label = gtk_label_new_with_mnemonic(mnemonic);
  gtk_label_set_xalign(GTK_LABEL(label), 1);
  gtk_style_context_add_class(gtk_widget_get_style_context(label), GTK_STYLE_CLASS_DIM_LABEL);
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_widget_set_hexpand(entry, TRUE);
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), entry);
  gtk_grid_attach(grid, label, 0, row, 1, 1);
  gtk_grid_attach(grid, entry, 1, row, 1, 1);
  return entry;
}

}  // namespace

SignInPrompt::SignInPrompt(WebKitWebView* view) : view_(view) {
  g_signal_connect(view_, "authenticate",
                   G_CALLBACK(+[](WebKitWebView*, WebKitAuthenticationRequest* request, SignInPrompt* self) {
                     return self->ask(request) ? TRUE : FALSE;
                   }),
                   this);
}

SignInPrompt::~SignInPrompt() {
  g_signal_handlers_disconnect_by_data(view_, this);
  close();
}

bool SignInPrompt::ask(WebKitAuthenticationRequest* request) {
  if (!asks_for_password(webkit_authentication_request_get_scheme(request))) return false;
  close();
  request_ = GObjectPtr<WebKitAuthenticationRequest>::ref(request);
  // The page went elsewhere, or the engine gave up on the request: nothing is left to answer.
  g_signal_connect_swapped(request, "cancelled", G_CALLBACK(+[](SignInPrompt* self) { self->close(); }), this);

  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view_));
  dialog_ = gtk_dialog_new_with_buttons(
      "Sign In", GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr,
      static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), "_Cancel", GTK_RESPONSE_CANCEL,
      "_Sign In", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog_), GTK_RESPONSE_ACCEPT);
  gtk_window_set_resizable(GTK_WINDOW(dialog_), FALSE);

  GtkWidget* grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 8);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
  gtk_container_set_border_width(GTK_CONTAINER(grid), 12);
  const std::string host = webkit_authentication_request_get_host(request) + std::string(":") +
                           std::to_string(webkit_authentication_request_get_port(request));
  const bool proxy = webkit_authentication_request_is_for_proxy(request);
  gtk_grid_attach(GTK_GRID(grid), wrapped_label((proxy ? "The proxy " : "") + host + " asks you to sign in."), 0, 0, 2, 1);
  const char* realm = webkit_authentication_request_get_realm(request);
  int row = 1;
  if (realm && *realm)
    gtk_grid_attach(GTK_GRID(grid), wrapped_label(std::string("The site says: “") + realm + "”"), 0, row++, 2, 1);
  if (webkit_authentication_request_is_retry(request))
    gtk_grid_attach(GTK_GRID(grid), wrapped_label("That name and password were not accepted."), 0, row++, 2, 1);
  name_ = field(GTK_GRID(grid), row++, "_Name");
  password_ = field(GTK_GRID(grid), row++, "_Password");
  gtk_entry_set_visibility(GTK_ENTRY(password_), FALSE);
  gtk_entry_set_input_purpose(GTK_ENTRY(password_), GTK_INPUT_PURPOSE_PASSWORD);
  std::string name;
  if (WebKitCredential* proposed = webkit_authentication_request_get_proposed_credential(request)) {
    if (const char* proposed_name = webkit_credential_get_username(proposed)) name = proposed_name;
    webkit_credential_free(proposed);
  }
  // After a refused password the engine proposes nothing: the name just typed is asked for again.
  if (name.empty() && webkit_authentication_request_is_retry(request)) name = last_name_;
  gtk_entry_set_text(GTK_ENTRY(name_), name.c_str());
  // The engine keeps a remembered password in the desktop's keyring, never in a file of ours.
  if (webkit_authentication_request_can_save_credentials(request)) {
    remember_ = gtk_check_button_new_with_mnemonic("_Remember password");
    gtk_grid_attach(GTK_GRID(grid), remember_, 1, row++, 1, 1);
  }
  gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog_))), grid);
  gtk_widget_show_all(grid);

  g_signal_connect(dialog_, "response", G_CALLBACK(+[](GtkDialog*, int response, SignInPrompt* self) {
                     self->answered(response);
                   }),
                   this);
  // Closing the window takes its dialog along.
  g_signal_connect_swapped(dialog_, "destroy", G_CALLBACK(+[](SignInPrompt* self) {
                             self->dialog_ = nullptr;
                             self->close();
                           }),
                           this);
  gtk_widget_grab_focus(gtk_entry_get_text_length(GTK_ENTRY(name_)) ? password_ : name_);
  gtk_window_present(GTK_WINDOW(dialog_));
  return true;
}

void SignInPrompt::answered(int response) {
  if (!request_) return;
  if (response == GTK_RESPONSE_ACCEPT) {
    last_name_ = gtk_entry_get_text(GTK_ENTRY(name_));
    const bool remember = remember_ && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(remember_));
    WebKitCredential* credential = webkit_credential_new(
        last_name_.c_str(), gtk_entry_get_text(GTK_ENTRY(password_)),
        remember ? WEBKIT_CREDENTIAL_PERSISTENCE_PERMANENT : WEBKIT_CREDENTIAL_PERSISTENCE_FOR_SESSION);
    webkit_authentication_request_authenticate(request_.get(), credential);
    webkit_credential_free(credential);
  } else {
    // As a browser does: without signing in, the page shows what the site answers then.
    webkit_authentication_request_authenticate(request_.get(), nullptr);
  }
  close();
}

void SignInPrompt::close() {
  if (request_) g_signal_handlers_disconnect_by_data(request_.get(), this);
  request_ = {};
  if (dialog_) {
    g_signal_handlers_disconnect_by_data(dialog_, this);
    gtk_widget_destroy(dialog_);
  }
  dialog_ = name_ = password_ = remember_ = nullptr;
}

}  // namespace pelto
