/*
 * Follows the engine's responsive flag for the page process and puts a question to the user once
 * the silence has lasted. A change to unresponsive starts a timer, whose end shows the bar if the
 * page is still silent; a change back stops the timer and hides the bar. Both answers go through
 * answered(), which either starts the wait again or ends the process and reloads.
 */
#include "gtk/view/unresponsive_bar.hpp"

#include <glib/gi18n.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace pelto {
namespace {

// How long the page may stay silent before the user is asked; short stalls pass unnoticed.
constexpr unsigned kPatienceSeconds = 10;

// Positive numbers, since GTK's own response ids are negative.
enum Response { wait = 1, reload = 2 };

}  // namespace

UnresponsiveBar::UnresponsiveBar(WebKitWebView* view, Placement place) : view_(view), place_(std::move(place)) {
  g_signal_connect(view_, "notify::is-web-process-responsive", G_CALLBACK(+[](GObject*, GParamSpec*, UnresponsiveBar* self) {
                     self->responsiveness_changed();
                   }),
                   this);
}

// The bar may live on in its box after this object, so its handlers have to go as well as the
// view's.
UnresponsiveBar::~UnresponsiveBar() {
  if (timer_) g_source_remove(timer_);
  g_signal_handlers_disconnect_by_data(view_, this);
  if (bar_) g_signal_handlers_disconnect_by_data(bar_.get(), this);
}

void UnresponsiveBar::responsiveness_changed() {
  if (!webkit_web_view_get_is_web_process_responsive(view_)) {
    start_waiting();
    return;
  }
  // Stops a wait still running, so that a later stall gets its full ten seconds.
  if (timer_) g_source_remove(timer_);
  timer_ = 0;
  hide();
}

void UnresponsiveBar::start_waiting() {
  // A wait already running keeps its start; setting it anew would put the question off.
  if (timer_) return;
  timer_ = g_timeout_add_seconds(kPatienceSeconds, +[](gpointer data) -> gboolean {
    auto* self = static_cast<UnresponsiveBar*>(data);
    self->timer_ = 0;
    // Asks the engine again, so the bar appears only over a page that is silent at this moment.
    if (!webkit_web_view_get_is_web_process_responsive(self->view_)) self->show();
    return G_SOURCE_REMOVE;
  }, this);
}

void UnresponsiveBar::show() {
  if (!bar_) {
    bar_ = GObjectPtr<GtkWidget>::adopt(
        gtk_info_bar_new_with_buttons(_("_Wait"), Response::wait, _("_Reload"), Response::reload, nullptr));
    GtkInfoBar* bar = GTK_INFO_BAR(bar_.get());
    gtk_info_bar_set_message_type(bar, GTK_MESSAGE_WARNING);
    GtkWidget* label = gtk_label_new(_("The page is not responding."));
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(bar)), label);
    // The bar itself is shown at the end of show(), on its first use and on later ones alike.
    gtk_widget_show(label);
    g_signal_connect(bar, "response", G_CALLBACK(+[](GtkInfoBar*, int response, UnresponsiveBar* self) {
                       self->answered(response);
                     }),
                     this);
    // Escape waits.
    g_signal_connect(bar, "close", G_CALLBACK(+[](GtkInfoBar*, UnresponsiveBar* self) { self->answered(Response::wait); }),
                     this);
    place_(bar_.get());
    // Only a bar inside a window can hold the default.
    gtk_info_bar_set_default_response(bar, Response::reload);
  }
  gtk_widget_show(bar_.get());
}

// Only hidden, so that the next stall shows the same bar without placing it twice.
void UnresponsiveBar::hide() {
  if (bar_) gtk_widget_hide(bar_.get());
}

void UnresponsiveBar::answered(int response) {
  // Comes first for both answers: after Wait the bar must be gone until the next wait runs out.
  hide();
  if (response == Response::reload) {
    // Ending the stuck process is the program's own doing, not a crash.
    webkit_web_view_terminate_web_process(view_);
    // Only after the old process has ended, as a stuck one could not carry out the reload.
    webkit_web_view_reload(view_);
    return;
  }
  // Waiting: ask again if the page stays silent.
  if (!webkit_web_view_get_is_web_process_responsive(view_)) start_waiting();
}

}  // namespace pelto
