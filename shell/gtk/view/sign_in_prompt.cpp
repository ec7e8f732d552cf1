/*
 * Answers a web view's requests for a name and password with a single dialog. A gate decides
 * whether a request opens the dialog, waits for the answer of the one already open, or is declined
 * at once. request_ is the request the dialog stands for and waiting_ holds those that share its
 * answer. An answer, a cancelled request and a closed window all end in close, which lets go of
 * the requests and the dialog together; the gate has to be told separately, as answered or
 * dropped.
 */
#include "gtk/view/sign_in_prompt.hpp"

#include <glib/gi18n.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "core/filled_text.hpp"

namespace pelto {
namespace {

// A name and a password cannot answer a request for a certificate, its PIN or a decision on trust,
// so those stay with the engine.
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

// The site writes some of these words, the realm for one: a word of any length wraps, and a long
// text is cut after a few lines, so that the dialog keeps to a size that fits on a screen.
GtkWidget* wrapped_label(const std::string& text) {
  // Plain text, not markup, so the realm shows exactly as the site wrote it.
  GtkWidget* label = gtk_label_new(text.c_str());
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
  // The limit on lines works only with both wrapping and ellipsizing on.
  gtk_label_set_lines(GTK_LABEL(label), 4);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 40);
  gtk_label_set_width_chars(GTK_LABEL(label), 30);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  return label;
}

// Enter in either field activates the dialog's default button, which ask sets to Sign In. The
// label's mnemonic moves the focus to the entry beside it.
GtkWidget* field(GtkGrid* grid, int row, const char* mnemonic) {
  GtkWidget* label = gtk_label_new_with_mnemonic(mnemonic);
  gtk_label_set_xalign(GTK_LABEL(label), 1);
  gtk_style_context_add_class(gtk_widget_get_style_context(label), GTK_STYLE_CLASS_DIM_LABEL);
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_widget_set_hexpand(entry, TRUE);
  gtk_entry_set_width_chars(GTK_ENTRY(entry), 16);
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), entry);
  gtk_grid_attach(grid, label, 0, row, 1, 1);
  gtk_grid_attach(grid, entry, 1, row, 1, 1);
  return entry;
}

}  // namespace

SignInPrompt::SignInPrompt(WebKitWebView* view) : view_(view) {
  g_signal_connect(view_, "authenticate",
                   G_CALLBACK(+[](WebKitWebView*, WebKitAuthenticationRequest* request, SignInPrompt* self) {
                     return self->arrived(request) ? TRUE : FALSE;
                   }),
                   this);
  g_signal_connect(view_, "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, SignInPrompt* self) {
                     // Only the gate hears of a new load; the dialog stays until the engine
                     // cancels its request.
                     if (event == WEBKIT_LOAD_STARTED) self->gate_.navigated();
                   }),
                   this);
}

SignInPrompt::~SignInPrompt() {
  g_signal_handlers_disconnect_by_data(view_, this);
  close();
}

// False leaves the request to the engine. True promises an answer, given here for a decline and
// otherwise later, from answered.
bool SignInPrompt::arrived(WebKitAuthenticationRequest* request) {
  if (!asks_for_password(webkit_authentication_request_get_scheme(request))) return false;
  const char* realm = webkit_authentication_request_get_realm(request);
  const SignInChallenge challenge{webkit_authentication_request_get_host(request),
                                  webkit_authentication_request_get_port(request), realm ? realm : "",
                                  webkit_authentication_request_is_for_proxy(request) != FALSE};
  switch (gate_.arrived(challenge)) {
    case SignInGate::Decision::ask:
      ask(request);
      break;
    case SignInGate::Decision::wait:
      wait(request);
      break;
    case SignInGate::Decision::decline:
      // No credential means going on without signing in; the request is still answered.
      webkit_authentication_request_authenticate(request, nullptr);
      break;
  }
  return true;
}

void SignInPrompt::wait(WebKitAuthenticationRequest* request) {
  waiting_.push_back(GObjectPtr<WebKitAuthenticationRequest>::ref(request));
  follow(request);
}

// Every request that is kept is followed, the dialog's own as well as the waiting ones, so each
// must be disconnected before it is let go.
void SignInPrompt::follow(WebKitAuthenticationRequest* request) {
  g_signal_connect(request, "cancelled",
                   G_CALLBACK(+[](WebKitAuthenticationRequest* gone, SignInPrompt* self) {
                     self->request_cancelled(gone);
                   }),
                   this);
}

void SignInPrompt::request_cancelled(WebKitAuthenticationRequest* request) {
  g_signal_handlers_disconnect_by_data(request, this);
  // One that was only waiting leaves the list, and the dialog does not change.
  if (request != request_.get()) {
    std::erase_if(waiting_, [request](const auto& held) { return held.get() == request; });
    return;
  }
  // The page went elsewhere, or the engine gave up on the request: the dialog asks for one still
  // waiting, or goes.
  if (!waiting_.empty()) {
    // The dialog stays open with what the user has typed and now stands for the next request. With
    // A shown and B and C waiting, cancelling A leaves B in request_ and C waiting. B has been
    // followed since wait, and the gate is not told, as the question is still open.
    request_ = std::move(waiting_.front());
    waiting_.erase(waiting_.begin());
    return;
  }
  request_ = {};
  gate_.dropped();
  close();
}

void SignInPrompt::ask(WebKitAuthenticationRequest* request) {
  request_ = GObjectPtr<WebKitAuthenticationRequest>::ref(request);
  follow(request);

  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view_));
  dialog_ = gtk_dialog_new_with_buttons(
      _("Sign In"), GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr,
      // Not modal: a modal dialog would take the window's close button from the user.
      GTK_DIALOG_DESTROY_WITH_PARENT, _("_Cancel"), GTK_RESPONSE_CANCEL, _("_Sign In"), GTK_RESPONSE_ACCEPT,
      nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog_), GTK_RESPONSE_ACCEPT);
  gtk_window_set_resizable(GTK_WINDOW(dialog_), FALSE);
  // Over the window it belongs to; its words wrap and its fields are short, so that it is never
  // wider than a phone-sized window.
  gtk_window_set_position(GTK_WINDOW(dialog_), GTK_WIN_POS_CENTER_ON_PARENT);

  GtkWidget* grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 8);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
  gtk_container_set_border_width(GTK_CONTAINER(grid), 12);
  const std::string host = webkit_authentication_request_get_host(request) + std::string(":") +
                           std::to_string(webkit_authentication_request_get_port(request));
  const bool proxy = webkit_authentication_request_is_for_proxy(request);
  gtk_grid_attach(GTK_GRID(grid), wrapped_label(filled_text(proxy ? _("The proxy {host} asks you to sign in.") : _("{host} asks you to sign in."),
                                              {{"host", host}})),
                  0, 0, 2, 1);
  const char* realm = webkit_authentication_request_get_realm(request);
  // Row 0 holds the line with the host, and the optional lines move the rest down. With a realm
  // and no retry, the realm is in row 1, the name in 2, the password in 3 and the check button in
  // 4.
  int row = 1;
  if (realm && *realm)
    gtk_grid_attach(GTK_GRID(grid), wrapped_label(filled_text(_("The site says: “{realm}”"), {{"realm", realm}})), 0, row++, 2,
                    1);
  if (webkit_authentication_request_is_retry(request))
    gtk_grid_attach(GTK_GRID(grid), wrapped_label(_("That name and password were not accepted.")), 0, row++, 2,
                    1);
  name_ = field(GTK_GRID(grid), row++, _("_Name"));
  password_ = field(GTK_GRID(grid), row++, _("_Password"));
  gtk_entry_set_visibility(GTK_ENTRY(password_), FALSE);
  gtk_entry_set_input_purpose(GTK_ENTRY(password_), GTK_INPUT_PURPOSE_PASSWORD);
  std::string name;
  // The credential is the caller's to free, so the name is copied out first. Only the name is
  // filled in, never the password.
  if (WebKitCredential* proposed = webkit_authentication_request_get_proposed_credential(request)) {
    if (const char* proposed_name = webkit_credential_get_username(proposed)) name = proposed_name;
    webkit_credential_free(proposed);
  }
  // After a refused password the engine proposes nothing: the name just typed is asked for again.
  if (name.empty() && webkit_authentication_request_is_retry(request)) name = last_name_;
  gtk_entry_set_text(GTK_ENTRY(name_), name.c_str());
  // The engine keeps a remembered password in the desktop's keyring, never in a file of ours.
  if (webkit_authentication_request_can_save_credentials(request)) {
    // Stays null when the engine cannot save credentials, which answered checks for.
    remember_ = gtk_check_button_new_with_mnemonic(_("_Remember password"));
    gtk_grid_attach(GTK_GRID(grid), remember_, 1, row++, 1, 1);
  }
  gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog_))), grid);
  gtk_widget_show_all(grid);

  g_signal_connect(
      dialog_, "response",
      G_CALLBACK(+[](GtkDialog*, int response, SignInPrompt* self) { self->answered(response); }), this);
  // Closing the window takes its dialog along.
  g_signal_connect_swapped(dialog_, "destroy", G_CALLBACK(+[](SignInPrompt* self) {
                             // The dialog is already being destroyed, so the pointer is cleared
                             // first to keep close from destroying it again. When close itself
                             // destroys the dialog, it disconnects this handler beforehand, so an
                             // answer is not also reported to the gate as dropped.
                             self->dialog_ = nullptr;
                             self->gate_.dropped();
                             self->close();
                           }),
                           this);
  // With a name filled in, only the password is left to type.
  gtk_widget_grab_focus(gtk_entry_get_text_length(GTK_ENTRY(name_)) ? password_ : name_);
  gtk_window_present(GTK_WINDOW(dialog_));
}

// Any response but Sign In, Escape and the window's close button included, counts as not signing
// in.
void SignInPrompt::answered(int response) {
  if (!request_) return;
  const bool signed_in = response == GTK_RESPONSE_ACCEPT;
  WebKitCredential* credential = nullptr;
  if (signed_in) {
    // Copied while the entries exist: close destroys them, and a retry offers this name again.
    last_name_ = gtk_entry_get_text(GTK_ENTRY(name_));
    const bool remember = remember_ && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(remember_));
    credential = webkit_credential_new(
        last_name_.c_str(), gtk_entry_get_text(GTK_ENTRY(password_)),
        remember ? WEBKIT_CREDENTIAL_PERSISTENCE_PERMANENT : WEBKIT_CREDENTIAL_PERSISTENCE_FOR_SESSION);
  }
  // close empties request_ and waiting_, so these references keep the requests alive until they
  // are answered. One answer serves them all.
  std::vector<GObjectPtr<WebKitAuthenticationRequest>> asked;
  asked.push_back(request_);
  asked.insert(asked.end(), waiting_.begin(), waiting_.end());
  // The gate and the dialog are settled before the engine gets the answer, so a new challenge that
  // follows from it finds no dialog open.
  gate_.answered(signed_in);
  close();
  // Without signing in, as a browser does: the page shows what the site answers then.
  for (const auto& request : asked) webkit_authentication_request_authenticate(request.get(), credential);
  // Freed only now, as every request in the loop was given the same credential.
  if (credential) webkit_credential_free(credential);
}

// Can be called with nothing open, as the destructor may do. It gives the requests no answer:
// answered does that from its own references.
void SignInPrompt::close() {
  if (request_) g_signal_handlers_disconnect_by_data(request_.get(), this);
  for (const auto& request : waiting_) g_signal_handlers_disconnect_by_data(request.get(), this);
  request_ = {};
  waiting_.clear();
  if (dialog_) {
    g_signal_handlers_disconnect_by_data(dialog_, this);
    gtk_widget_destroy(dialog_);
  }
  // The entries and the check button went with the dialog, so their pointers must not outlive it.
  dialog_ = name_ = password_ = remember_ = nullptr;
}

}  // namespace pelto
