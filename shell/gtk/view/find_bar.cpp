/*
 * Builds a search row over a web view and drives the view's WebKitFindController from it. Typing
 * leads to search(), which starts both a highlight and a count; the count comes back later through
 * the controller's signals and goes into position_, from which show_position() writes the label.
 * Stepping moves the engine and position_ together. The search bar's own search mode is the single
 * record of open or closed, and its change notification triggers the cleanup.
 */
#include "gtk/view/find_bar.hpp"

#include <glib/gi18n.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "core/filled_text.hpp"
#include "core/view/browser_keys.hpp"

namespace pelto {
namespace {

// Shared by the count and the search, so that the number in the label is counted by the same rules
// as the matches highlighted.
constexpr guint kFindOptions = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;

// An icon has no text of its own, so `name` serves as the tooltip too. The button comes back
// floating: the box it is packed into takes ownership.
GtkWidget* icon_button(const char* icon, const char* name) {
  GtkWidget* button = gtk_button_new_from_icon_name(icon, GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_tooltip_text(button, name);
  // What a screen reader says for it.
  atk_object_set_name(gtk_widget_get_accessible(button), name);
  return button;
}

}  // namespace

FindBar::FindBar(WebKitWebView* view, const Placement& place)
    : view_(view), controller_(webkit_web_view_get_find_controller(view)) {
  bar_ = gtk_search_bar_new();
  // The bar centres its row between its own close button and as much room on the other side:
  // with the close button in the row instead, the field gets that room too.
  gtk_search_bar_set_show_close_button(GTK_SEARCH_BAR(bar_), FALSE);
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  entry_ = gtk_search_entry_new();
  // The bar gives its row no more than the row's natural width: a field that would like far more
  // than a narrow window has takes all the room the row leaves it there, 12 characters at least.
  gtk_entry_set_width_chars(GTK_ENTRY(entry_), 12);
  gtk_entry_set_max_width_chars(GTK_ENTRY(entry_), 60);
  gtk_widget_set_hexpand(entry_, TRUE);
  position_label_ = gtk_label_new("");
  // Room for 8 characters is kept even while the label is empty, so the field does not change
  // width when "3 of 12" (7 characters) appears.
  gtk_label_set_width_chars(GTK_LABEL(position_label_), 8);
  // "No matches" in a longer language takes two lines rather than the field's room.
  gtk_label_set_max_width_chars(GTK_LABEL(position_label_), 10);
  gtk_label_set_line_wrap(GTK_LABEL(position_label_), TRUE);
  gtk_label_set_justify(GTK_LABEL(position_label_), GTK_JUSTIFY_CENTER);
  GtkWidget* previous_button = icon_button("go-up-symbolic", _("Previous match"));
  GtkWidget* next_button = icon_button("go-down-symbolic", _("Next match"));
  gtk_box_pack_start(GTK_BOX(row), entry_, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(row), position_label_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), previous_button, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), next_button, FALSE, FALSE, 0);
  GtkWidget* close_button = icon_button("window-close-symbolic", _("Close"));
  gtk_button_set_relief(GTK_BUTTON(close_button), GTK_RELIEF_NONE);
  gtk_box_pack_start(GTK_BOX(row), close_button, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(bar_), row);
  // Ties the entry to the bar's search mode: Escape in the entry turns the mode off, without going
  // through close().
  gtk_search_bar_connect_entry(GTK_SEARCH_BAR(bar_), GTK_ENTRY(entry_));
  bar_ref_ = GObjectPtr<GtkWidget>::ref(bar_);
  entry_ref_ = GObjectPtr<GtkWidget>::ref(entry_);
  // Nothing appears yet: a GtkSearchBar keeps its row folded away until search mode is turned on.
  gtk_widget_show_all(bar_);
  place(bar_);

  g_signal_connect_swapped(entry_, "search-changed", G_CALLBACK(+[](FindBar* self) { self->search(); }),
                           this);
  g_signal_connect_swapped(entry_, "activate", G_CALLBACK(+[](FindBar* self) { self->next(); }), this);
  g_signal_connect_swapped(entry_, "next-match", G_CALLBACK(+[](FindBar* self) { self->next(); }), this);
  g_signal_connect_swapped(entry_, "previous-match", G_CALLBACK(+[](FindBar* self) { self->previous(); }),
                           this);
  g_signal_connect_swapped(next_button, "clicked", G_CALLBACK(+[](FindBar* self) { self->next(); }), this);
  g_signal_connect_swapped(previous_button, "clicked", G_CALLBACK(+[](FindBar* self) { self->previous(); }),
                           this);
  g_signal_connect_swapped(close_button, "clicked", G_CALLBACK(+[](FindBar* self) { self->close(); }), this);
  // Runs before the entry's own key handling. Plain Enter returns FALSE, so it goes on to the
  // entry, whose "activate" calls next(); Shift+Enter is consumed here, or it would not step
  // backwards.
  g_signal_connect(entry_, "key-press-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventKey* event, FindBar* self) -> gboolean {
                     const bool shift = event->state & GDK_SHIFT_MASK;
                     switch (event->keyval) {
                       case keysym::Return:
                       case keysym::KP_Enter:
                         if (!shift) return FALSE;
                         self->previous();
                         return TRUE;
                       case keysym::F3:
                         shift ? self->previous() : self->next();
                         return TRUE;
                       default:
                         return FALSE;
                     }
                   }),
                   this);
  // The cleanup hangs on the mode rather than on close(), so that Escape gets it as well. Opening
  // notifies too, hence the check.
  g_signal_connect(bar_, "notify::search-mode-enabled",
                   G_CALLBACK(+[](GtkWidget*, GParamSpec*, FindBar* self) {
                     if (!self->is_open()) self->closed();
                   }),
                   this);
  g_signal_connect(controller_, "counted-matches",
                   G_CALLBACK(+[](WebKitFindController*, guint count, FindBar* self) {
                     self->position_.matches_counted(count);
                     self->show_position();
                   }),
                   this);
  // A search without a result counts as zero matches, which makes the label say so.
  g_signal_connect(controller_, "failed-to-find-text", G_CALLBACK(+[](WebKitFindController*, FindBar* self) {
                     self->position_.matches_counted(0);
                     self->show_position();
                   }),
                   this);
}

FindBar::~FindBar() {
  // The handlers carry a raw `this`, and the controller belongs to the view, which may outlive the
  // bar.
  g_signal_handlers_disconnect_by_data(controller_, this);
  g_signal_handlers_disconnect_by_data(entry_, this);
  g_signal_handlers_disconnect_by_data(bar_, this);
}

// Also works on a bar already open: focus returns to the entry, and its old text is selected so
// that typing replaces it.
void FindBar::open() {
  gtk_search_bar_set_search_mode(GTK_SEARCH_BAR(bar_), TRUE);
  gtk_widget_grab_focus(entry_);
  gtk_editable_select_region(GTK_EDITABLE(entry_), 0, -1);
}

void FindBar::close() { gtk_search_bar_set_search_mode(GTK_SEARCH_BAR(bar_), FALSE); }

bool FindBar::is_open() const { return gtk_search_bar_get_search_mode(GTK_SEARCH_BAR(bar_)); }

// Null gives false. The bar is compared by itself because a widget is not its own ancestor.
bool FindBar::holds(GtkWidget* widget) const {
  return widget && (widget == bar_ || gtk_widget_is_ancestor(widget, bar_));
}

void FindBar::search() {
  const char* text = gtk_entry_get_text(GTK_ENTRY(entry_));
  if (!*text) {
    // An emptied field ends the search and its highlights, and leaves the label blank instead of
    // "No matches".
    webkit_find_controller_search_finish(controller_);
    position_.matches_counted(0);
    gtk_label_set_text(GTK_LABEL(position_label_), "");
    return;
  }
  // G_MAXUINT sets no practical limit on the matches. Both calls only start work: the label keeps
  // its former text until a signal reports the result.
  webkit_find_controller_count_matches(controller_, text, kFindOptions, G_MAXUINT);
  webkit_find_controller_search(controller_, text, kFindOptions, G_MAXUINT);
}

// Whether the engine has searched for what the entry holds: the entry reports changes a moment
// late, and Enter may come first.
bool FindBar::searched_current_text() const {
  // g_strcmp0 accepts null, so a controller that has no search text yet simply differs from what
  // was typed.
  return g_strcmp0(webkit_find_controller_get_search_text(controller_),
                   gtk_entry_get_text(GTK_ENTRY(entry_))) == 0;
}

void FindBar::next() {
  if (!*gtk_entry_get_text(GTK_ENTRY(entry_))) return;
  // With text the engine has not seen, stepping would move through the matches of the former text:
  // a fresh search starts instead, and position_ waits for its count.
  if (!searched_current_text()) return search();
  webkit_find_controller_search_next(controller_);
  position_.next();
  show_position();
}

void FindBar::previous() {
  if (!*gtk_entry_get_text(GTK_ENTRY(entry_))) return;
  if (!searched_current_text()) return search();
  // The engine and position_ have to step together, or the label would name another match than the
  // one selected.
  webkit_find_controller_search_previous(controller_);
  position_.previous();
  show_position();
}

// Reached through the search mode notification, whichever way the bar was closed. Emptying the
// entry leads to search() with no text, which resets the count and label; the focus then returns
// to the page.
void FindBar::closed() {
  webkit_find_controller_search_finish(controller_);
  gtk_entry_set_text(GTK_ENTRY(entry_), "");
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void FindBar::show_position() {
  // A count may arrive after the field was emptied; it must not write over the blank label.
  if (!*gtk_entry_get_text(GTK_ENTRY(entry_))) return;
  const std::string text =
      position_.count()
          // Translators: the find bar's place among the matches, "3 of 12".
          ? filled_text(ngettext("{current} of {count}", "{current} of {count}", position_.count()),
                        {{"current", std::to_string(position_.current())}, {"count", std::to_string(position_.count())}})
          : std::string(_("No matches"));
  gtk_label_set_text(GTK_LABEL(position_label_), text.c_str());
}

}  // namespace pelto
