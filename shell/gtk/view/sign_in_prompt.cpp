/*
 * Answers the view's HTTP authentication requests with what the user types in an info bar. Each
 * password request is described as a challenge to the gate, which decides whether it is asked now,
 * joins the question on show, waits for a later turn or is declined. The user's answer goes to the
 * request on show and to those waiting with it, and then the next challenge in turn is asked. Held
 * requests are kept by reference and watched for cancellation, and that watch has to end before
 * they are answered or let go. The gate must hear how each question ended before it is asked for
 * the next one.
 */
#include "gtk/view/sign_in_prompt.hpp"

#include <glib/gi18n.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <string>

#include "core/filled_text.hpp"
#include "gtk/view/bar_buttons.hpp"

namespace pelto {
namespace {

// The three schemes listed are not settled by a name and password. Any other scheme, including one
// this switch does not know, is asked for in the bar.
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

// The realm may be null when the server names none; it then becomes an empty string, so that
// requests without a realm can still be compared with each other.
SignInChallenge challenge_of(WebKitAuthenticationRequest* request) {
  const char* realm = webkit_authentication_request_get_realm(request);
  return {webkit_authentication_request_get_host(request), webkit_authentication_request_get_port(request),
          realm ? realm : "", webkit_authentication_request_is_for_proxy(request) != FALSE};
}

// The site writes some of these words, the realm for one: a word of any length wraps, and a long
// text is cut after a few lines, so that the bar keeps to a part of the window.
GtkWidget* wrapped_label(const std::string& text) {
  GtkWidget* label = gtk_label_new(text.c_str());
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  // Breaks inside a word where needed, so that one long word cannot widen the bar.
  gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
  // The limit of three lines works only with both wrapping and ellipsizing turned on, as above.
  gtk_label_set_lines(GTK_LABEL(label), 3);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 50);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  return label;
}

// Adds one row, the label in column 0 and the entry in column 1, and returns the entry. The grid
// owns both.
GtkWidget* field(GtkGrid* grid, int row, const char* mnemonic) {
  GtkWidget* label = gtk_label_new_with_mnemonic(mnemonic);
  gtk_label_set_xalign(GTK_LABEL(label), 1);
  gtk_style_context_add_class(gtk_widget_get_style_context(label), GTK_STYLE_CLASS_DIM_LABEL);
  GtkWidget* entry = gtk_entry_new();
  gtk_widget_set_hexpand(entry, TRUE);
  // A small minimum width lets the bar fit a narrow window; the expand flag lets the entry grow
  // when there is room.
  gtk_entry_set_width_chars(GTK_ENTRY(entry), 8);
  // Ties the label's underlined letter to the entry, so that the shortcut moves the keyboard
  // there.
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), entry);
  gtk_grid_attach(grid, label, 0, row, 1, 1);
  gtk_grid_attach(grid, entry, 1, row, 1, 1);
  return entry;
}

}  // namespace

SignInPrompt::SignInPrompt(WebKitWebView* view, Placement place) : view_(view), place_(std::move(place)) {
  g_signal_connect(view_, "authenticate",
                   G_CALLBACK(+[](WebKitWebView*, WebKitAuthenticationRequest* request, SignInPrompt* self) {
                     // TRUE tells the engine that the request is taken care of here, even if the
                     // answer comes much later. FALSE leaves it to the engine's own handling.
                     return self->arrived(request) ? TRUE : FALSE;
                   }),
                   this);
  g_signal_connect(view_, "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, SignInPrompt* self) {
                     // The gate hears of a new page when its load starts, not when it commits: the
                     // server's challenge for the page itself comes in between, and must already
                     // count as the new page's.
                     if (event == WEBKIT_LOAD_STARTED) self->gate_.navigated();
                   }),
                   this);
}

SignInPrompt::~SignInPrompt() {
  g_signal_handlers_disconnect_by_data(view_, this);
  // Runs while the members are still whole, because destroying the form calls back into this
  // object to clear its field pointers.
  let_go();
  if (bar_) g_signal_handlers_disconnect_by_data(bar_.get(), this);
}

// Returns whether the request is dealt with here. The three kinds that are held are followed
// first; a declined one is answered on the spot and not kept.
bool SignInPrompt::arrived(WebKitAuthenticationRequest* request) {
  if (!asks_for_password(webkit_authentication_request_get_scheme(request))) return false;
  const SignInChallenge challenge = challenge_of(request);
  switch (gate_.arrived(challenge)) {
    case SignInGate::Decision::ask:
      // Following happens on arrival and not in ask, because ask_next also calls ask, with
      // requests followed long before. Connecting twice would run request_cancelled twice.
      follow(request);
      ask(request);
      break;
    case SignInGate::Decision::wait:
      follow(request);
      // The reference keeps the request alive after this signal handler returns, until the user
      // has answered.
      waiting_.push_back(GObjectPtr<WebKitAuthenticationRequest>::ref(request));
      break;
    case SignInGate::Decision::later:
      follow(request);
      later_.push_back({challenge, GObjectPtr<WebKitAuthenticationRequest>::ref(request)});
      break;
    case SignInGate::Decision::decline:
      // A null credential tells the engine to go on without signing in.
      webkit_authentication_request_authenticate(request, nullptr);
      break;
  }
  return true;
}

void SignInPrompt::follow(WebKitAuthenticationRequest* request) {
  g_signal_connect(request, "cancelled",
                   G_CALLBACK(+[](WebKitAuthenticationRequest* gone, SignInPrompt* self) {
                     self->request_cancelled(gone);
                   }),
                   this);
}

// Finds the request among the later ones, among those waiting, or on show in the bar. Only the
// last case can change what the user sees.
void SignInPrompt::request_cancelled(WebKitAuthenticationRequest* request) {
  g_signal_handlers_disconnect_by_data(request, this);
  if (auto it = std::ranges::find_if(later_, [request](const Later& l) { return l.request.get() == request; });
      it != later_.end()) {
    // Copied, because erasing the entry destroys the challenge that the iterator points to.
    const SignInChallenge challenge = it->challenge;
    later_.erase(it);
    // The gate drops a challenge only when its last request is gone. With two later requests for
    // the same realm, cancelling the first changes nothing there; cancelling the second withdraws
    // the challenge.
    if (std::ranges::none_of(later_, [&](const Later& l) { return l.challenge == challenge; }))
      gate_.withdrawn(challenge);
    return;
  }
  if (request != request_.get()) {
    std::erase_if(waiting_, [request](const auto& held) { return held.get() == request; });
    return;
  }
  // The page went elsewhere, or the engine gave up on the request: the bar asks for one still
  // waiting for the same, or for the next in turn, or goes.
  if (!waiting_.empty()) {
    // The next request for the same challenge takes over the form as it stands, so what the user
    // has typed so far is kept and the gate needs no word of it.
    request_ = std::move(waiting_.front());
    waiting_.erase(waiting_.begin());
    return;
  }
  // The question ends without an answer. The gate is told before ask_next, which relies on it for
  // the next turn.
  request_ = {};
  gate_.dropped();
  close();
  ask_next();
}

// Takes the gate's next challenge and gathers every later request for it. If later_ holds A, B, A
// and the next is A, both A requests come out, the first is asked, the second waits with it, and B
// stays for its own turn.
void SignInPrompt::ask_next() {
  const auto next = gate_.next();
  if (!next) return;
  std::vector<GObjectPtr<WebKitAuthenticationRequest>> same;
  std::erase_if(later_, [&](Later& l) {
    if (!(l.challenge == *next)) return false;
    same.push_back(std::move(l.request));
    return true;
  });
  // No request is left for this challenge, so the gate is told to drop it and is asked again. This
  // ends when it has nothing more to offer.
  if (same.empty()) {
    gate_.dropped();
    return ask_next();
  }
  waiting_.assign(same.begin() + 1, same.end());
  ask(same.front().get());
}

void SignInPrompt::ask(WebKitAuthenticationRequest* request) {
  request_ = GObjectPtr<WebKitAuthenticationRequest>::ref(request);
  if (!bar_) {
    bar_ = GObjectPtr<GtkWidget>::adopt(gtk_info_bar_new());
    gtk_info_bar_set_message_type(GTK_INFO_BAR(bar_.get()), GTK_MESSAGE_QUESTION);
    // Escape, with the keyboard in the bar, goes on without signing in.
    g_signal_connect(bar_.get(), "close", G_CALLBACK(+[](GtkInfoBar*, SignInPrompt* self) { self->answered(false); }),
                     this);
    place_(bar_.get());
  }
  // The old form goes before form_ is set to the new grid: its destroy handler runs at once and
  // clears the field pointers, which would wipe those of the new form if it came later.
  if (form_) gtk_widget_destroy(form_);

  GtkWidget* grid = gtk_grid_new();
  form_ = grid;
  // Taken down with the window, or replaced by the next question's: nothing here touches it again.
  g_signal_connect_swapped(grid, "destroy", G_CALLBACK(+[](SignInPrompt* self) {
                             self->form_ = self->name_ = self->password_ = self->remember_ = nullptr;
                           }),
                           this);
  gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 8);
  gtk_widget_set_hexpand(grid, TRUE);
  // The port is part of what the user sees, so host "intranet" on port 8080 shows as
  // "intranet:8080".
  const std::string host = webkit_authentication_request_get_host(request) + std::string(":") +
                           std::to_string(webkit_authentication_request_get_port(request));
  const bool proxy = webkit_authentication_request_is_for_proxy(request);
  // Counts the rows really added, so that optional ones leave no gap. Without a realm or a retry
  // the name is in row 1 and the password in row 2; with both, they are in rows 3 and 4.
  int row = 0;
  gtk_grid_attach(GTK_GRID(grid),
                  wrapped_label(filled_text(proxy ? _("The proxy {host} asks you to sign in.") : _("{host} asks you to sign in."),
                                            {{"host", host}})),
                  0, row++, 2, 1);
  const char* realm = webkit_authentication_request_get_realm(request);
  if (realm && *realm) {
    GtkWidget* says = wrapped_label(filled_text(_("The site says: “{realm}”"), {{"realm", realm_for_display(realm)}}));
    gtk_style_context_add_class(gtk_widget_get_style_context(says), GTK_STYLE_CLASS_DIM_LABEL);
    gtk_grid_attach(GTK_GRID(grid), says, 0, row++, 2, 1);
  }
  if (webkit_authentication_request_is_retry(request))
    gtk_grid_attach(GTK_GRID(grid), wrapped_label(_("That name and password were not accepted.")), 0, row++, 2, 1);
  name_ = field(GTK_GRID(grid), row++, _("_Name"));
  password_ = field(GTK_GRID(grid), row++, _("_Password"));
  gtk_entry_set_visibility(GTK_ENTRY(password_), FALSE);
  gtk_entry_set_input_purpose(GTK_ENTRY(password_), GTK_INPUT_PURPOSE_PASSWORD);
  std::string name;
  // The proposed credential belongs to the caller, so the name is copied out of it before it is
  // freed.
  if (WebKitCredential* proposed = webkit_authentication_request_get_proposed_credential(request)) {
    if (const char* proposed_name = webkit_credential_get_username(proposed)) name = proposed_name;
    webkit_credential_free(proposed);
  }
  // After a refused password the engine proposes nothing: the name just typed is asked for again.
  if (name.empty() && webkit_authentication_request_is_retry(request)) name = last_name_;
  gtk_entry_set_text(GTK_ENTRY(name_), name.c_str());
  // Stays null when the engine cannot save credentials, and answered takes that as a no.
  remember_ = nullptr;
  // The engine keeps a remembered password in the desktop's keyring, never in a file of ours.
  if (webkit_authentication_request_can_save_credentials(request)) {
    remember_ = gtk_check_button_new_with_mnemonic(_("_Remember password"));
    gtk_grid_attach(GTK_GRID(grid), remember_, 1, row++, 1, 1);
  }
  // Enter in either field signs in.
  for (GtkWidget* entry : {name_, password_})
    g_signal_connect_swapped(entry, "activate", G_CALLBACK(+[](SignInPrompt* self) { self->answered(true); }), this);

  GtkWidget* buttons = bar_buttons_new();
  GtkWidget* cancel = gtk_button_new_with_mnemonic(_("_Cancel"));
  GtkWidget* sign_in = gtk_button_new_with_mnemonic(_("_Sign In"));
  gtk_style_context_add_class(gtk_widget_get_style_context(sign_in), GTK_STYLE_CLASS_SUGGESTED_ACTION);
  g_signal_connect_swapped(cancel, "clicked", G_CALLBACK(+[](SignInPrompt* self) { self->answered(false); }), this);
  g_signal_connect_swapped(sign_in, "clicked", G_CALLBACK(+[](SignInPrompt* self) { self->answered(true); }), this);
  bar_buttons_add(buttons, cancel);
  bar_buttons_add(buttons, sign_in);
  gtk_grid_attach(GTK_GRID(grid), buttons, 0, row++, 2, 1);

  gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(bar_.get()))), grid);
  gtk_widget_show_all(grid);
  gtk_widget_show(bar_.get());
  // With a name already filled in, only the password is missing, so the keyboard goes there.
  gtk_widget_grab_focus(gtk_entry_get_text_length(GTK_ENTRY(name_)) ? password_ : name_);
}

void SignInPrompt::answered(bool signed_in) {
  // The form may have been destroyed with its window while a request is still held; there are then
  // no fields to read.
  if (!request_ || !form_) return;
  WebKitCredential* credential = nullptr;
  if (signed_in) {
    // The name and password are read before close destroys the entries that own the text. The
    // credential keeps its own copies.
    last_name_ = gtk_entry_get_text(GTK_ENTRY(name_));
    const bool remember = remember_ && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(remember_));
    credential = webkit_credential_new(
        last_name_.c_str(), gtk_entry_get_text(GTK_ENTRY(password_)),
        remember ? WEBKIT_CREDENTIAL_PERSISTENCE_PERMANENT : WEBKIT_CREDENTIAL_PERSISTENCE_FOR_SESSION);
  }
  // The requests move to a local list that holds references, and the members are cleared and the
  // gate told before any is answered. Whatever the engine does in response then finds this
  // question finished. The handlers go first, so that no late cancellation reaches a settled
  // request.
  std::vector<GObjectPtr<WebKitAuthenticationRequest>> asked;
  asked.push_back(request_);
  asked.insert(asked.end(), waiting_.begin(), waiting_.end());
  for (const auto& request : asked) g_signal_handlers_disconnect_by_data(request.get(), this);
  request_ = {};
  waiting_.clear();
  gate_.answered(signed_in);
  close();
  // Without signing in, as a browser does: the page shows what the site answers then.
  for (const auto& request : asked) webkit_authentication_request_authenticate(request.get(), credential);
  // One credential served all the requests, so it is freed only after the last of them.
  if (credential) webkit_credential_free(credential);
  // Comes last: ask may fill the bar with a new form, which an earlier place in this function
  // would let close destroy.
  ask_next();
}

// The bar goes; the frame gives the keyboard back to the page.
void SignInPrompt::close() {
  // Only the form, with any typed password in it, is destroyed. The bar is hidden and kept for the
  // next question.
  if (form_) gtk_widget_destroy(form_);
  form_ = name_ = password_ = remember_ = nullptr;
  if (bar_) gtk_widget_hide(bar_.get());
}

// Every request still held goes on without signing in: the view or its window is going.
void SignInPrompt::let_go() {
  // The local list keeps the requests alive while the members are emptied and the handlers
  // removed. Unlike answered, this asks no further question.
  std::vector<GObjectPtr<WebKitAuthenticationRequest>> held;
  if (request_) held.push_back(request_);
  held.insert(held.end(), waiting_.begin(), waiting_.end());
  for (auto& later : later_) held.push_back(later.request);
  request_ = {};
  waiting_.clear();
  later_.clear();
  // Without this, a request that reports its cancellation later, or while its last reference goes,
  // would call into an object being destroyed.
  for (const auto& request : held) g_signal_handlers_disconnect_by_data(request.get(), this);
  close();
}

}  // namespace pelto
