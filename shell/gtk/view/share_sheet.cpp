/*
 * Puts a page's share request to the user in an info bar and sends the outcome back to the page. A
 * request passes through a check, then becomes the stored item, the choices it allows and the
 * reply callback, and the bar shows what those choices permit. A click performs one action and
 * then closes the sheet through the same path that Cancel, Escape and a page change take. The
 * stored reply doubles as the sign that a sheet is open, so it is set last on opening and cleared
 * first on closing. The bar is built for the first valid request, then hidden and reused.
 */
#include "gtk/view/share_sheet.hpp"

#include <glib/gi18n.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <nlohmann/json.hpp>

#include "core/bridge/site_abilities.hpp"
#include "core/url_scope.hpp"
#include "gtk/desktop/desktop_launch.hpp"
#include "gtk/view/bar_buttons.hpp"
#include "gtk/view/bar_text.hpp"

namespace pelto {
namespace {

// How much of a title or an address the sheet shows: enough to know it, on a few lines at most.
constexpr std::size_t kTitleShown = 120;
constexpr std::size_t kDetailShown = 300;

// The length is given in bytes, as GTK counts it, not in characters.
void put_on_clipboard(const std::string& text) {
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.c_str(),
                         static_cast<gint>(text.size()));
}

}  // namespace

// The view and the scope are borrowed and must outlive the sheet, whose destructor still uses the
// view to disconnect these handlers.
ShareSheet::ShareSheet(WebKitWebView* view, const UrlScope& link_scope, Placement place)
    : view_(view), link_scope_(link_scope), place_(std::move(place)) {
  // The page that asked goes: its call is answered, the sheet closes.
  g_signal_connect(view_, "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, ShareSheet* self) {
                     // Only a committed load counts: until then the old page, and the call it is
                     // waiting on, are still there. The test of reply_ is needed because finish
                     // calls the reply without checking it.
                     if (event == WEBKIT_LOAD_COMMITTED && self->reply_) self->finish(false);
                   }),
                   this);
  g_signal_connect_swapped(view_, "web-process-terminated", G_CALLBACK(+[](ShareSheet* self) {
                             if (self->reply_) self->finish(false);
                           }),
                           this);
}

ShareSheet::~ShareSheet() {
  g_signal_handlers_disconnect_by_data(view_, this);
  // A call still open is answered here directly, so that the page's promise does not stay pending.
  if (reply_) reply_(site_ability_refusal("AbortError", "The share sheet closed."));
  if (!bar_) return;
  // The buttons go with the bar, which the frame takes down right after, or the window already has.
  g_signal_handlers_disconnect_by_data(bar_.get(), this);
  gtk_widget_hide(bar_.get());
}

// Runs once, from ask. The bar owns the widgets made here; the members that point at them are
// plain pointers, good only as long as the bar keeps its content.
void ShareSheet::build() {
  bar_ = GObjectPtr<GtkWidget>::adopt(gtk_info_bar_new());
  GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  heading_ = bar_text_new();
  detail_ = bar_text_new();
  gtk_style_context_add_class(gtk_widget_get_style_context(detail_), GTK_STYLE_CLASS_DIM_LABEL);
  GtkWidget* buttons = bar_buttons_new();
  copy_link_ = gtk_button_new_with_mnemonic(_("Copy _Link"));
  copy_text_ = gtk_button_new_with_mnemonic(_("Copy _Text"));
  email_ = gtk_button_new_with_mnemonic(_("Send by _Email"));
  browser_ = gtk_button_new_with_mnemonic(_("Open in _Browser"));
  cancel_ = gtk_button_new_with_mnemonic(_("_Cancel"));
  // One handler serves all five buttons, and pick tells them apart by pointer. A new button needs
  // its own branch there, or it acts as Cancel.
  for (GtkWidget* button : {copy_link_, copy_text_, email_, browser_, cancel_}) {
    g_signal_connect(button, "clicked",
                     G_CALLBACK(+[](GtkWidget* clicked, ShareSheet* self) { self->pick(clicked); }), this);
    bar_buttons_add(buttons, button);
  }
  gtk_box_pack_start(GTK_BOX(content), heading_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(content), detail_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(content), buttons, FALSE, FALSE, 0);
  gtk_widget_set_hexpand(content, TRUE);
  gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(bar_.get()))), content);
  // Only the content is shown here. The bar itself waits for ask, which first hides the parts that
  // do not apply to the item.
  gtk_widget_show_all(content);
  gtk_info_bar_set_message_type(GTK_INFO_BAR(bar_.get()), GTK_MESSAGE_OTHER);
  // Escape, with the keyboard in the sheet, shares nothing.
  g_signal_connect(bar_.get(), "close", G_CALLBACK(+[](GtkInfoBar*, ShareSheet* self) {
                     if (self->reply_) self->finish(false);
                   }),
                   this);
  place_(bar_.get());
}

void ShareSheet::ask(PageProcessChannel::Request request) {
  if (reply_) {
    // The refusal goes to the new request's own reply; the open sheet and its stored reply stay as
    // they are.
    request.reply(site_ability_refusal("InvalidStateError", "A share sheet is open already."));
    return;
  }
  // The page's module judged the data already; this judges what arrived.
  auto check = check_share_data(request.arguments);
  // Tested before anything is built or stored, so a refused request leaves no trace in the sheet.
  if (!check.item) {
    request.reply(site_ability_refusal("NotAllowedError", check.message));
    return;
  }
  if (!bar_) build();
  // The choices are worked out from the stored item, so the move comes first. Once the reply is
  // stored, the sheet counts as open.
  item_ = std::move(*check.item);
  choices_ = share_choices(item_, link_scope_);
  reply_ = std::move(request.reply);

  const std::string heading = item_.title.empty() ? _("Share") : share_sheet_line(item_.title, kTitleShown);
  // The title comes from the page and lands in markup, so it is escaped: a title such as <i>A</i>
  // shows those characters as they are.
  GCharPtr bold(g_markup_printf_escaped("<b>%s</b>", heading.c_str()));
  gtk_label_set_markup(GTK_LABEL(heading_), bold.get());
  // The address goes before the text: an item with both shows only its address here, and one with
  // neither hides the line.
  const std::string& detail = item_.url.empty() ? item_.text : item_.url;
  gtk_label_set_text(GTK_LABEL(detail_), share_sheet_line(detail, kDetailShown).c_str());
  gtk_widget_set_visible(detail_, !detail.empty());
  gtk_widget_set_visible(copy_link_, choices_.copy_link);
  gtk_widget_set_visible(copy_text_, choices_.copy_text);
  gtk_widget_set_visible(email_, !choices_.email.empty());
  gtk_widget_set_visible(browser_, choices_.browser);
  gtk_widget_show(bar_.get());
  // The keyboard goes to the first button on offer, in the order they stand in the bar. Cancel is
  // not hidden above, so the loop finds one even when nothing else applies. With no link to copy
  // but a text, Copy Text gets the focus.
  for (GtkWidget* first : {copy_link_, copy_text_, email_, browser_, cancel_}) {
    if (!gtk_widget_get_visible(first)) continue;
    gtk_widget_grab_focus(first);
    break;
  }
}

void ShareSheet::pick(GtkWidget* button) {
  // A click that arrives after the sheet was answered does nothing, as the item is already
  // cleared.
  if (!reply_) return;
  if (button == copy_link_) {
    put_on_clipboard(item_.url);
  } else if (button == copy_text_) {
    put_on_clipboard(item_.text);
  } else if (button == email_) {
    open_with_default_handler(choices_.email);
  } else if (button == browser_) {
    // Judged again as the context menu's Open Link in Browser is, right before it goes.
    if (!link_scope_.check(item_.url, std::nullopt)) open_in_default_browser(item_.url);
  } else {
    // What remains is Cancel, which must return here, or the page would be answered twice.
    finish(false);
    return;
  }
  finish(true);
}

void ShareSheet::finish(bool shared) {
  // The reply is taken out and the member cleared before the call, so that a new request arriving
  // during it finds the sheet closed. The explicit null matters because a moved-from callback need
  // not test as empty. The item is cleared too, so callers must be done with it by now.
  auto reply = std::move(reply_);
  reply_ = nullptr;
  item_ = {};
  choices_ = {};
  if (bar_) gtk_widget_hide(bar_.get());
  reply(shared ? site_ability_value(nullptr)
               : site_ability_refusal("AbortError", "The share was cancelled."));
}

}  // namespace pelto
