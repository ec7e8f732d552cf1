#include "gtk/view/origin_bar.hpp"

#include <glib/gi18n.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include "core/filled_text.hpp"
#include "core/url_scope.hpp"
#include "core/view/origin_bar.hpp"
#include "gtk/base/program_name.hpp"
#include "gtk/desktop/desktop_launch.hpp"
#include "gtk/view/bar_buttons.hpp"

namespace pelto {
namespace {

GtkWidget* text_label() {
  GtkWidget* label = gtk_label_new(nullptr);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_label_set_selectable(GTK_LABEL(label), FALSE);
  return label;
}

GtkWidget* bar_button(const char* mnemonic) {
  GtkWidget* button = gtk_button_new_with_mnemonic(mnemonic);
  gtk_widget_set_can_default(button, FALSE);
  return button;
}

}  // namespace

// From the public-suffix data the network library ships; in ASCII, so that the display rule sees
// every international label as such.
std::string base_domain(std::string_view host) {
  const std::string name(host);
  const char* domain = soup_tld_get_base_domain(name.c_str(), nullptr);
  if (!domain) return {};
  GCharPtr ascii(g_hostname_to_ascii(domain));
  return ascii ? ascii.get() : "";
}

OriginBar::OriginBar(WebKitWebView* view, std::string site_address, std::string local_scheme,
                     const UrlScope& link_scope, Placement place, NoSitePage no_site_page)
    : view_(view),
      site_address_(std::move(site_address)),
      local_scheme_(std::move(local_scheme)),
      link_scope_(link_scope),
      place_(std::move(place)),
      no_site_page_(std::move(no_site_page)) {
  g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, OriginBar* self) {
                     if (event == WEBKIT_LOAD_COMMITTED) self->page_committed();
                   }),
                   this);
}

OriginBar::~OriginBar() {
  if (maker_asked_) g_cancellable_cancel(maker_asked_.get());
  g_signal_handlers_disconnect_by_data(view_, this);
  if (bar_) g_signal_handlers_disconnect_by_data(bar_.get(), this);
}

void OriginBar::page_committed() {
  if (maker_asked_) g_cancellable_cancel(maker_asked_.get());
  maker_asked_ = {};
  const char* uri = webkit_web_view_get_uri(view_);
  decide(uri ? uri : "", {});
  if (uri && g_str_has_prefix(uri, "about:")) ask_maker();
}

void OriginBar::decide(const std::string& uri, std::string_view made_by) {
  const auto foreign = foreign_origin(uri, site_address_, local_scheme_, base_domain, made_by);
  if (!foreign) return hide();
  show(*foreign, !uri.empty() && !link_scope_.check(uri, std::nullopt));
}

// An "about:" page's address says nothing of who made it, and any page that can reach the window
// can send it there: until the engine says whose document it is, it counts as foreign. The
// question runs in a script world of its own, where the page's scripts cannot stand in for the
// engine's answer.
void OriginBar::ask_maker() {
  static constexpr char kMaker[] = "location.protocol === 'about:' ? self.origin : ''";
  maker_asked_ = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
  webkit_web_view_evaluate_javascript(
      view_, kMaker, -1, "pelto-origin-bar", nullptr, maker_asked_.get(),
      +[](GObject* view, GAsyncResult* result, gpointer self) {
        GErrorOut error;
        auto value = GObjectPtr<JSCValue>::adopt(
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, error.out()));
        // Cancelled: another page came, or the bar is gone.
        if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
        static_cast<OriginBar*>(self)->maker_told(value && jsc_value_is_string(value.get())
                                                      ? GCharPtr(jsc_value_to_string(value.get())).get()
                                                      : "");
      },
      this);
}

void OriginBar::maker_told(const std::string& made_by) {
  maker_asked_ = {};
  const char* uri = webkit_web_view_get_uri(view_);
  if (!made_by.empty() && uri && g_str_has_prefix(uri, "about:")) decide(uri, made_by);
}

bool OriginBar::is_site_page(const char* uri) const {
  return uri && *uri && !g_str_has_prefix(uri, "about:") &&
         !foreign_origin(uri, site_address_, local_scheme_, base_domain);
}

void OriginBar::show(const ForeignOrigin& foreign, bool offer_browser) {
  if (!bar_) {
    bar_ = GObjectPtr<GtkWidget>::adopt(gtk_info_bar_new());
    GtkInfoBar* bar = GTK_INFO_BAR(bar_.get());
    GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    // The registrable domain, whole: the one name that says whose page this is. A long one wraps.
    domain_label_ = text_label();
    gtk_label_set_line_wrap(GTK_LABEL(domain_label_), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(domain_label_), PANGO_WRAP_WORD_CHAR);
    // Below it, what is not secure about it and the whole origin, shortened from its start, where
    // the subdomains a look-alike host adds are.
    GtkWidget* origin_line = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    not_secure_label_ = text_label();
    // Translators: said of a page of another site that came over an unencrypted connection.
    GCharPtr not_secure(g_markup_printf_escaped("<small><b>%s</b></small>", _("Not secure")));
    gtk_label_set_markup(GTK_LABEL(not_secure_label_), not_secure.get());
    origin_label_ = text_label();
    gtk_label_set_ellipsize(GTK_LABEL(origin_label_), PANGO_ELLIPSIZE_START);
    gtk_label_set_width_chars(GTK_LABEL(origin_label_), 8);
    gtk_widget_set_hexpand(origin_label_, TRUE);
    gtk_style_context_add_class(gtk_widget_get_style_context(origin_label_), "dim-label");
    gtk_box_pack_start(GTK_BOX(origin_line), not_secure_label_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(origin_line), origin_label_, TRUE, TRUE, 0);
    // The buttons below the names, side by side when they fit.
    GtkWidget* buttons = bar_buttons_new();
    // Translators: leaves a page of another site for the last page of the program's own site.
    const std::string back = filled_text(_("_Back to {program}"), {{"program", program_name()}});
    // Each button has an access key of its own.
    browser_button_ = bar_button(_("_Open in Browser"));
    GtkWidget* back_button = bar_button(back.c_str());
    bar_buttons_add(buttons, browser_button_);
    bar_buttons_add(buttons, back_button);
    g_signal_connect_swapped(browser_button_, "clicked", G_CALLBACK(+[](OriginBar* self) { self->open_in_browser(); }),
                             this);
    g_signal_connect_swapped(back_button, "clicked", G_CALLBACK(+[](OriginBar* self) { self->back_to_site(); }), this);
    gtk_box_pack_start(GTK_BOX(content), domain_label_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(content), origin_line, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(content), buttons, FALSE, FALSE, 0);
    gtk_widget_set_hexpand(content, TRUE);
    gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(bar)), content);
    gtk_widget_show_all(content);
    // Escape, with the focus in the bar, goes back to the site.
    g_signal_connect(bar, "close", G_CALLBACK(+[](GtkInfoBar*, OriginBar* self) { self->back_to_site(); }), this);
    place_(bar_.get());
  }
  GCharPtr domain(g_markup_printf_escaped("<b>%s</b>", foreign.domain.c_str()));
  gtk_label_set_markup(GTK_LABEL(domain_label_), domain.get());
  GCharPtr small(g_markup_printf_escaped("<small>%s</small>", foreign.origin.c_str()));
  gtk_label_set_markup(GTK_LABEL(origin_label_), small.get());
  gtk_widget_set_visible(not_secure_label_, foreign.not_secure);
  gtk_widget_set_tooltip_text(origin_label_, foreign.origin.c_str());
  gtk_widget_set_visible(browser_button_, offer_browser);
  gtk_info_bar_set_message_type(GTK_INFO_BAR(bar_.get()), foreign.not_secure ? GTK_MESSAGE_WARNING : GTK_MESSAGE_INFO);
  gtk_widget_show(bar_.get());
}

void OriginBar::hide() {
  if (bar_) gtk_widget_hide(bar_.get());
}

void OriginBar::open_in_browser() {
  const char* uri = webkit_web_view_get_uri(view_);
  if (uri && !link_scope_.check(uri, std::nullopt)) open_in_default_browser(uri);
  back_to_site();
}

void OriginBar::back_to_site() {
  WebKitBackForwardList* history = webkit_web_view_get_back_forward_list(view_);
  for (int step = -1;; --step) {
    WebKitBackForwardListItem* item = webkit_back_forward_list_get_nth_item(history, step);
    if (!item) break;
    if (is_site_page(webkit_back_forward_list_item_get_uri(item))) {
      webkit_web_view_go_to_back_forward_list_item(view_, item);
      return;
    }
  }
  no_site_page_();
}

}  // namespace pelto
