/*
 * Adds an entry to the page's context menu that opens a dialog for changing or removing the
 * remembered permission answers. Opening rebuilds the list from the stored answers, while the
 * dialog around it is made once and only hidden on closing. Each row carries the data its controls
 * need, and a change goes straight to the store, whose result decides whether the warning about
 * saving shows. The dialog can also be destroyed along with its parent window, in which case the
 * pointers to it are cleared and the next opening builds it again.
 */
#include "gtk/view/site_permissions_dialog.hpp"

#include <glib/gi18n.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "core/filled_text.hpp"
#include "gtk/base/program_name.hpp"
#include "gtk/desktop/site_permissions.hpp"

namespace pelto {
namespace {

// One remembered answer, as the row that shows it knows it.
struct RowAnswer {
  // Both pointers are borrowed; the row must not outlive what they point to.
  SitePermissions* permissions;
  SitePermissionsDialog* dialog;
  // A copy, because the list of entries that fill reads from is gone when the user clicks.
  std::string origin;
  SitePermission permission;
};

}  // namespace

SitePermissionsDialog::SitePermissionsDialog(WebKitWebView* view, SitePermissions& permissions)
    : view_(view), permissions_(permissions) {
  // One action serves every menu: each menu's item only points to it, and activating it leads to
  // open.
  action_ = GObjectPtr<GSimpleAction>::adopt(g_simple_action_new("site-permissions", nullptr));
  g_signal_connect(action_.get(), "activate", G_CALLBACK(+[](GSimpleAction*, GVariant*, SitePermissionsDialog* self) {
                     self->open();
                   }),
                   this);
  g_signal_connect(view_, "context-menu",
                   G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                                  SitePermissionsDialog* self) {
                     webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
                     webkit_context_menu_append(menu, webkit_context_menu_item_new_from_gaction(
                                                          G_ACTION(self->action_.get()), _("Site Permissions…"), nullptr));
                     // FALSE lets the menu appear with the added item; TRUE would suppress it.
                     return FALSE;
                   }),
                   this);
}

SitePermissionsDialog::~SitePermissionsDialog() {
  g_signal_handlers_disconnect_by_data(view_, this);
  // Should something else still hold the action, activating it no longer reaches this object.
  g_signal_handlers_disconnect_by_data(action_.get(), this);
  if (dialog_) {
    // The handlers are removed before the dialog is destroyed, so its destroy handler does not
    // call back into this object. Destroying it takes the rows, and the data they own, along.
    g_signal_handlers_disconnect_by_data(dialog_, this);
    gtk_widget_destroy(dialog_);
  }
}

void SitePermissionsDialog::open() {
  if (!dialog_) {
    // For a view that is in no window, this returns the topmost widget instead, so the type is
    // checked before it is used as the parent.
    GtkWidget* parent = gtk_widget_get_toplevel(GTK_WIDGET(view_));
    dialog_ = gtk_dialog_new_with_buttons(
        _("Site Permissions"), GTK_IS_WINDOW(parent) ? GTK_WINDOW(parent) : nullptr, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        _("_Close"), GTK_RESPONSE_CLOSE, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog_), GTK_RESPONSE_CLOSE);
    gtk_window_set_default_size(GTK_WINDOW(dialog_), 380, -1);
    // Any response only hides the dialog, so it can be shown again without being rebuilt.
    g_signal_connect(dialog_, "response", G_CALLBACK(+[](GtkDialog* dialog, int, SitePermissionsDialog*) {
                       gtk_widget_hide(GTK_WIDGET(dialog));
                     }),
                     this);
    // Closing the window from its frame would destroy it by default; this handler hides it and
    // stops that.
    g_signal_connect(dialog_, "delete-event", G_CALLBACK(gtk_widget_hide_on_delete), nullptr);
    // The parent window takes the dialog down with it. Cleared pointers make open build a new one
    // and tell_saved do nothing.
    g_signal_connect(dialog_, "destroy", G_CALLBACK(+[](GtkWidget*, SitePermissionsDialog* self) {
                       self->dialog_ = nullptr;
                       self->list_ = nullptr;
                       self->unsaved_ = nullptr;
                     }),
                     this);
    // Translators: {program} is the program's name.
    const std::string unsaved = filled_text(_("Your change could not be saved. It holds until you close {program}."),
                                            {{"program", program_name()}});
    unsaved_ = gtk_label_new(unsaved.c_str());
    gtk_label_set_line_wrap(GTK_LABEL(unsaved_), TRUE);
    gtk_label_set_xalign(GTK_LABEL(unsaved_), 0);
    // Keeps the show_all in open from revealing the warning. Only tell_saved changes its
    // visibility, so a warning on show survives closing and reopening until a later change is
    // saved.
    gtk_widget_set_no_show_all(unsaved_, TRUE);
    gtk_style_context_add_class(gtk_widget_get_style_context(unsaved_), GTK_STYLE_CLASS_ERROR);
    list_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_container_set_border_width(GTK_CONTAINER(list_), 12);
    GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog_));
    gtk_widget_set_margin_start(unsaved_, 12);
    gtk_widget_set_margin_end(unsaved_, 12);
    gtk_widget_set_margin_top(unsaved_, 12);
    gtk_container_add(GTK_CONTAINER(content), unsaved_);
    gtk_container_add(GTK_CONTAINER(content), list_);
  }
  // Filled at each opening, as answers may have been added since the last one. The new rows start
  // hidden, hence the show_all that follows.
  fill();
  gtk_widget_show_all(dialog_);
  gtk_window_present(GTK_WINDOW(dialog_));
}

void SitePermissionsDialog::tell_saved(bool saved) {
  // Null until the dialog is first built and again after it is destroyed; there is then nowhere to
  // show the message.
  if (unsaved_) gtk_widget_set_visible(unsaved_, !saved);
}

void SitePermissionsDialog::fill() {
  // Destroying the old rows also frees the answer data attached to them, so no pointer to it may
  // be used after this.
  gtk_container_foreach(GTK_CONTAINER(list_), [](GtkWidget* child, gpointer) { gtk_widget_destroy(child); }, nullptr);
  const auto entries = permissions_.answers().entries();
  if (entries.empty()) {
    GtkWidget* empty = gtk_label_new(_("The site has not asked for any permission yet."));
    gtk_label_set_line_wrap(GTK_LABEL(empty), TRUE);
    gtk_container_add(GTK_CONTAINER(list_), empty);
    return;
  }
  std::string shown_origin;
  for (const auto& entry : entries) {
    // A heading starts wherever the origin differs from that of the entry before, which relies on
    // the entries being grouped by origin. A, A, B gives two headings; A, B, A would give three.
    if (entry.origin != shown_origin) {
      shown_origin = entry.origin;
      GtkWidget* heading = gtk_label_new(nullptr);
      // Escaped, because the origin is put into markup and must show as plain characters.
      GCharPtr markup(g_markup_printf_escaped("<b>%s</b>", entry.origin.c_str()));
      gtk_label_set_markup(GTK_LABEL(heading), markup.get());
      gtk_label_set_xalign(GTK_LABEL(heading), 0);
      gtk_container_add(GTK_CONTAINER(list_), heading);
    }
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    GtkWidget* allowed = gtk_switch_new();
    // Set before the handler below is connected, so that filling the list does not count as a
    // change by the user and write to the store.
    gtk_switch_set_active(GTK_SWITCH(allowed), entry.allowed);
    gtk_widget_set_valign(allowed, GTK_ALIGN_CENTER);
    GtkWidget* label = gtk_label_new(std::string(permission_setting(entry.permission)).c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
    GtkWidget* forget = gtk_button_new_with_mnemonic(_("_Forget"));
    gtk_widget_set_tooltip_text(forget, _("Ask again next time"));
    gtk_box_pack_start(GTK_BOX(row), allowed, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), label, TRUE, TRUE, 0);
    gtk_box_pack_end(GTK_BOX(row), forget, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(list_), row);

    auto* row_answer = new RowAnswer{&permissions_, this, entry.origin, entry.permission};
    // The row owns the data and deletes it when it goes. The switch and the button inside the row
    // only borrow it.
    g_object_set_data_full(G_OBJECT(row), "answer", row_answer, [](gpointer data) { delete static_cast<RowAnswer*>(data); });
    // The switch already shows the new state, so the list is not rebuilt; only the result of
    // saving is passed on.
    g_signal_connect(allowed, "notify::active", G_CALLBACK(+[](GtkSwitch* control, GParamSpec*, RowAnswer* answer) {
                       const bool saved = answer->permissions->remember(answer->origin, answer->permission,
                                                                        gtk_switch_get_active(control));
                       answer->dialog->tell_saved(saved);
                     }),
                     row_answer);
    // No delete function here, unlike on the row: a second owner would free the data twice.
    g_object_set_data(G_OBJECT(forget), "answer", row_answer);
    g_signal_connect(forget, "clicked", G_CALLBACK(+[](GtkButton* button, SitePermissionsDialog* self) {
                       auto* answer = static_cast<RowAnswer*>(g_object_get_data(G_OBJECT(button), "answer"));
                       // The result is kept in a local, because the next step destroys this row
                       // together with the button and the answer. After fill, only the dialog
                       // object may be used, which is why it, and not the answer, is the handler's
                       // data.
                       const bool saved = answer->permissions->forget(answer->origin, answer->permission);
                       self->fill();
                       // Shows the rows just made, which GTK creates hidden. The warning lies
                       // outside the list and is set right after.
                       gtk_widget_show_all(self->list_);
                       self->tell_saved(saved);
                     }),
                     this);
  }
}

}  // namespace pelto
