#include "gtk/view/fullscreen_hint.hpp"

#include <glib/gi18n.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace pelto {
namespace {

// Long enough to read twice, short enough not to stand over a video (both big browsers: about 4 s).
constexpr unsigned kShownSeconds = 4;

}  // namespace

FullScreenHint::FullScreenHint(WebKitWebView* view, Placement place) : view_(view), place_(std::move(place)) {
  // The engine asks for full screen first and the window follows: the page's hint names Escape,
  // which the engine takes to leave, even in a window that was full screen already.
  g_signal_connect(view_, "enter-fullscreen", G_CALLBACK(+[](WebKitWebView*, FullScreenHint* self) {
                     self->page_fullscreen_ = true;
                     // Translators: Esc is the Escape key as its keycap reads on keyboards of your language.
                     self->show(_("Press Esc to leave full screen"));
                     return FALSE;
                   }),
                   this);
  g_signal_connect(view_, "leave-fullscreen", G_CALLBACK(+[](WebKitWebView*, FullScreenHint* self) {
                     self->page_fullscreen_ = false;
                     self->hide();
                     return FALSE;
                   }),
                   this);
  g_signal_connect_swapped(view_, "hierarchy-changed",
                           G_CALLBACK(+[](FullScreenHint* self) { self->watch_window(); }), this);
  watch_window();
}

FullScreenHint::~FullScreenHint() {
  if (timer_) g_source_remove(timer_);
  g_signal_handlers_disconnect_by_data(view_, this);
  if (hint_) g_signal_handlers_disconnect_by_data(hint_, this);
  stop_watching_window();
}

void FullScreenHint::watch_window() {
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view_));
  if (!GTK_IS_WINDOW(toplevel)) toplevel = nullptr;
  if (toplevel == window_) return;
  stop_watching_window();
  window_ = toplevel;
  if (!window_) return;
  g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
  g_signal_connect(window_, "window-state-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventWindowState* event, FullScreenHint* self) {
                     if (event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN)
                       self->window_state_changed(event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN);
                     return FALSE;
                   }),
                   this);
}

void FullScreenHint::stop_watching_window() {
  if (!window_) return;
  g_signal_handlers_disconnect_by_data(window_, this);
  g_object_remove_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
  window_ = nullptr;
}

void FullScreenHint::window_state_changed(bool fullscreen) {
  if (fullscreen == window_fullscreen_) return;
  window_fullscreen_ = fullscreen;
  if (!fullscreen) return hide();
  // The user's own full screen (F11, or one restored at start); the page's has its hint already.
  if (!page_fullscreen_) show(_("Press F11 to leave full screen"));
}

void FullScreenHint::show(const char* text) {
  if (!hint_) {
    label_ = gtk_label_new("");
    gtk_label_set_line_wrap(GTK_LABEL(label_), TRUE);
    gtk_label_set_justify(GTK_LABEL(label_), GTK_JUSTIFY_CENTER);
    // The theme's look for a short message over the content, at the top, in the middle.
    hint_ = gtk_frame_new(nullptr);
    gtk_style_context_add_class(gtk_widget_get_style_context(hint_), "app-notification");
    gtk_widget_set_halign(hint_, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(hint_, GTK_ALIGN_START);
    gtk_container_add(GTK_CONTAINER(hint_), label_);
    gtk_widget_show(label_);
    // Shown only when there is something to say, whatever shows the window's widgets.
    gtk_widget_set_no_show_all(hint_, TRUE);
    g_signal_connect(
        hint_, "destroy",
        G_CALLBACK(+[](GtkWidget*, FullScreenHint* self) { self->hint_ = self->label_ = nullptr; }), this);
    GtkWidget* hint = hint_;
    place_(hint);
    if (!gtk_widget_get_parent(hint)) {
      // The frame has gone with its window: nothing is left to stand over.
      g_object_ref_sink(hint);
      gtk_widget_destroy(hint);
      g_object_unref(hint);
      return;
    }
  }
  gtk_label_set_text(GTK_LABEL(label_), text);
  gtk_widget_show(hint_);
  if (timer_) g_source_remove(timer_);
  timer_ = g_timeout_add_seconds(
      kShownSeconds,
      +[](gpointer data) -> gboolean {
        auto* self = static_cast<FullScreenHint*>(data);
        self->timer_ = 0;
        self->hide();
        return G_SOURCE_REMOVE;
      },
      this);
}

void FullScreenHint::hide() {
  if (timer_) g_source_remove(timer_);
  timer_ = 0;
  if (hint_) gtk_widget_hide(hint_);
}

}  // namespace pelto
