#include "gtk/view/leave_prompt.hpp"

#include <glib/gi18n.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <utility>

#include "core/filled_text.hpp"
#include "gtk/base/program_name.hpp"

namespace pelto {
namespace {

// How long a page may take to run its beforeunload before a close goes on without it: a stuck
// page process must not keep the window open.
constexpr unsigned kNoAnswerMilliseconds = 2000;

enum Response { stay = 1, leave = 2 };

}  // namespace

LeavePrompt::LeavePrompt(WebKitWebView* view, bool closes_program, Placement place)
    : view_(view), closes_program_(closes_program), place_(std::move(place)) {
  g_signal_connect(view_, "script-dialog", G_CALLBACK(+[](WebKitWebView*, WebKitScriptDialog* dialog, LeavePrompt* self) {
                     return self->on_script_dialog(dialog) ? TRUE : FALSE;
                   }),
                   this);
  // Connected before anything that closes a window on it, so that a close asked here is held.
  g_signal_connect(view_, "close", G_CALLBACK(+[](WebKitWebView* closing, LeavePrompt* self) {
                     if (self->let_close_) {
                       self->let_close_ = false;
                       return;
                     }
                     if (!self->closing_) return;  // the page's own window.close()
                     g_signal_stop_emission_by_name(closing, "close");
                     self->decided(true);
                   }),
                   this);
}

LeavePrompt::~LeavePrompt() {
  if (no_answer_timer_) g_source_remove(no_answer_timer_);
  g_signal_handlers_disconnect_by_data(view_, this);
  if (bar_) g_signal_handlers_disconnect_by_data(bar_.get(), this);
  // The page may go: nobody is left to keep it.
  if (dialog_) {
    webkit_script_dialog_confirm_set_confirmed(dialog_, TRUE);
    webkit_script_dialog_close(dialog_);
    webkit_script_dialog_unref(dialog_);
  }
}

void LeavePrompt::ask_before_closing(Outcome outcome) {
  if (closing_) return;
  closing_ = std::move(outcome);
  // A question already up for a reload or a link is answered first; the close asks again after.
  if (!dialog_) {
    no_answer_timer_ = g_timeout_add(kNoAnswerMilliseconds, +[](gpointer data) -> gboolean {
      auto* self = static_cast<LeavePrompt*>(data);
      self->no_answer_timer_ = 0;
      if (!self->dialog_) self->decided(true);
      return G_SOURCE_REMOVE;
    }, this);
  }
  webkit_web_view_try_close(view_);
}

void LeavePrompt::let_view_close() {
  let_close_ = true;
  // Once the loop is idle: what closes the window on it may free this object and the view's frame.
  g_idle_add_full(
      G_PRIORITY_DEFAULT, +[](gpointer view) -> gboolean {
        g_signal_emit_by_name(view, "close");
        return G_SOURCE_REMOVE;
      },
      g_object_ref(view_), g_object_unref);
}

bool LeavePrompt::on_script_dialog(WebKitScriptDialog* dialog) {
  if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) return false;
  if (dialog_) {
    // One question at a time; a second one is the same page asking again.
    webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
    return true;
  }
  if (no_answer_timer_) g_source_remove(no_answer_timer_);
  no_answer_timer_ = 0;
  dialog_ = webkit_script_dialog_ref(dialog);
  show_question();
  return true;
}

void LeavePrompt::show_question() {
  if (!bar_) {
    bar_ = GObjectPtr<GtkWidget>::adopt(gtk_info_bar_new());
    GtkInfoBar* bar = GTK_INFO_BAR(bar_.get());
    gtk_info_bar_set_message_type(bar, GTK_MESSAGE_WARNING);
    // The question, then the answers below it: a phone-sized window has no room beside the words.
    GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    question_ = gtk_label_new(nullptr);
    GtkWidget* detail = gtk_label_new(_("Changes you made may not be saved."));
    for (GtkWidget* label : {question_, detail}) {
      gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
      gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
      gtk_label_set_xalign(GTK_LABEL(label), 0);
      gtk_box_pack_start(GTK_BOX(content), label, FALSE, FALSE, 0);
    }
    PangoAttrList* bold = pango_attr_list_new();
    pango_attr_list_insert(bold, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
    gtk_label_set_attributes(GTK_LABEL(question_), bold);
    pango_attr_list_unref(bold);
    GtkWidget* answers = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_widget_set_halign(answers, GTK_ALIGN_END);
    stay_button_ = gtk_button_new_with_mnemonic(_("_Stay"));
    leave_button_ = gtk_button_new_with_mnemonic("");
    gtk_style_context_add_class(gtk_widget_get_style_context(leave_button_), GTK_STYLE_CLASS_DESTRUCTIVE_ACTION);
    for (auto [button, response] : {std::pair{stay_button_, stay}, std::pair{leave_button_, leave}}) {
      g_object_set_data(G_OBJECT(button), "response", GINT_TO_POINTER(response));
      g_signal_connect(button, "clicked", G_CALLBACK(+[](GtkButton* clicked, LeavePrompt* self) {
                         self->answered(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(clicked), "response")) == leave);
                       }),
                       this);
      gtk_box_pack_start(GTK_BOX(answers), button, FALSE, FALSE, 0);
    }
    gtk_box_pack_start(GTK_BOX(content), answers, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(bar)), content);
    gtk_widget_show_all(content);
    // Escape stays.
    g_signal_connect(bar, "close", G_CALLBACK(+[](GtkInfoBar*, LeavePrompt* self) { self->answered(false); }), this);
    place_(bar_.get());
  }
  std::string question;
  if (!closing_)
    question = _("Leave this page?");
  else if (closes_program_)
    // Translators: asked before the program's window closes on a page with unsaved work; {program} is the program's name.
    question = filled_text(_("Close {program}?"), {{"program", program_name()}});
  else
    question = _("Close this window?");
  gtk_label_set_text(GTK_LABEL(question_), question.c_str());
  gtk_button_set_label(GTK_BUTTON(leave_button_), closing_ ? _("_Close") : _("_Leave"));
  gtk_widget_show(bar_.get());
  // The page waits on the answer: the keyboard goes to it, and a key pressed by habit keeps the work.
  gtk_widget_grab_focus(stay_button_);
}

void LeavePrompt::answered(bool leave) {
  if (!dialog_) return;
  WebKitScriptDialog* dialog = std::exchange(dialog_, nullptr);
  GtkWidget* toplevel = gtk_widget_get_toplevel(bar_.get());
  GtkWidget* focus = GTK_IS_WINDOW(toplevel) ? gtk_window_get_focus(GTK_WINDOW(toplevel)) : nullptr;
  const bool had_focus = focus && gtk_widget_is_ancestor(focus, bar_.get());
  gtk_widget_hide(bar_.get());
  if (had_focus) gtk_widget_grab_focus(GTK_WIDGET(view_));
  webkit_script_dialog_confirm_set_confirmed(dialog, leave ? TRUE : FALSE);
  webkit_script_dialog_close(dialog);
  webkit_script_dialog_unref(dialog);
  // Leaving, the engine emits "close" once the page has let go.
  if (!leave && closing_) decided(false);
}

void LeavePrompt::decided(bool leave) {
  if (no_answer_timer_) g_source_remove(no_answer_timer_);
  no_answer_timer_ = 0;
  if (auto outcome = std::exchange(closing_, nullptr)) outcome(leave);
}

}  // namespace pelto
