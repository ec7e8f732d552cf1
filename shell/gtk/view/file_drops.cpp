/*
 * Takes over file drags on the web view and reports them to the listener as window events, in
 * physical pixels. Motion offers a copy, a drop asks the source for its URI list, and the paths go
 * out once that data arrives. Each handler also keeps the view's own drag handling from running:
 * by returning TRUE where the signal has a result, and by stopping the emission where it has none.
 */
#include "gtk/view/file_drops.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "gtk/base/glib_ptr.hpp"

namespace pelto {
namespace {

std::vector<std::string> dropped_paths(GtkSelectionData* data) {
  std::vector<std::string> paths;
  GStrvPtr uris(gtk_selection_data_get_uris(data));
  // The list is null when the data holds no URIs, and the loop then does not run.
  for (gchar** uri = uris.get(); uri && *uri; ++uri) {
    // Gives null for anything but a file URI, so web links are left out. Escapes are decoded:
    // "a%20b" becomes "a b".
    GCharPtr path(g_filename_from_uri(*uri, nullptr, nullptr));
    if (path) paths.emplace_back(path.get());
  }
  return paths;
}

}  // namespace

FileDrops::FileDrops(WebKitWebView* view, Listener listener) : view_(view), listener_(std::move(listener)) {
  g_signal_connect(view_, "drag-motion",
                   G_CALLBACK(+[](GtkWidget*, GdkDragContext* context, gint x, gint y, guint time, FileDrops* self) {
                     gdk_drag_status(context, GDK_ACTION_COPY, time);
                     const int s = self->scale_factor();
                     self->listener_(window_event::DragOver{PhysicalPosition{x * s, y * s}});
                     return TRUE;
                   }),
                   this);
  // GTK emits this before a drop as well, so the listener can hear DragLeft ahead of DragDropped.
  g_signal_connect(view_, "drag-leave", G_CALLBACK(+[](GtkWidget* widget, GdkDragContext*, guint, FileDrops* self) {
                     g_signal_stop_emission_by_name(widget, "drag-leave");
                     self->listener_(window_event::DragLeft{});
                   }),
                   this);
  g_signal_connect(view_, "drag-drop",
                   G_CALLBACK(+[](GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, FileDrops*) {
                     GdkAtom uri_list = gdk_atom_intern_static_string("text/uri-list");  // NOLINT
                     // Atoms are interned, so comparing pointers is enough. A drag without a URI
                     // list is finished as failed.
                     if (g_list_find(gdk_drag_context_list_targets(context), uri_list))
                       gtk_drag_get_data(widget, context, uri_list, time);
                     else
                       gtk_drag_finish(context, FALSE, FALSE, time);
                     return TRUE;
                   }),
                   this);
  g_signal_connect(view_, "drag-data-received",
                   G_CALLBACK(+[](GtkWidget* widget, GdkDragContext* context, int x, int y, GtkSelectionData* data,
                                  unsigned, unsigned time, FileDrops* self) {
                     g_signal_stop_emission_by_name(widget, "drag-data-received");
                     // Reports success without asking the source to delete its files, as this is a
                     // copy.
                     gtk_drag_finish(context, TRUE, FALSE, time);
                     const int s = self->scale_factor();
                     // GTK gives logical coordinates: at scale 2, (10, 20) is sent as (20, 40).
                     // The event goes out even if no path was found.
                     self->listener_(window_event::DragDropped{dropped_paths(data), PhysicalPosition{x * s, y * s}});
                   }),
                   this);
}

// The handlers hold a plain pointer to this object, so the view must still exist here.
FileDrops::~FileDrops() { g_signal_handlers_disconnect_by_data(view_, this); }

int FileDrops::scale_factor() const { return gtk_widget_get_scale_factor(GTK_WIDGET(view_)); }

}  // namespace pelto
