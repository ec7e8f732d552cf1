#include "gtk/view/bar_buttons.hpp"

#include <gtk/gtk.h>

namespace pelto {
namespace {

constexpr int kSpacing = 6;

// The width the visible buttons take side by side.
int width_side_by_side(GtkWidget* buttons) {
  int width = 0, shown = 0;
  GList* children = gtk_container_get_children(GTK_CONTAINER(buttons));
  for (GList* child = children->next; child; child = child->next) {  // past the spacer
    auto* button = static_cast<GtkWidget*>(child->data);
    if (!gtk_widget_get_visible(button)) continue;
    int natural = 0;
    gtk_widget_get_preferred_width(button, nullptr, &natural);
    width += natural;
    ++shown;
  }
  g_list_free(children);
  return width + (shown > 1 ? (shown - 1) * kSpacing : 0);
}

}  // namespace

GtkWidget* bar_buttons_new() {
  GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, kSpacing);
  gtk_widget_set_hexpand(buttons, TRUE);
  // Pushes the buttons to the end of the row while they are side by side.
  GtkWidget* spacer = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_box_pack_start(GTK_BOX(buttons), spacer, TRUE, TRUE, 0);
  gtk_widget_show(spacer);
  g_signal_connect_after(buttons, "size-allocate", G_CALLBACK(+[](GtkWidget* box, GdkRectangle* allocation, gpointer) {
                           const bool fit = allocation->width >= width_side_by_side(box);
                           const auto wanted = fit ? GTK_ORIENTATION_HORIZONTAL : GTK_ORIENTATION_VERTICAL;
                           if (gtk_orientable_get_orientation(GTK_ORIENTABLE(box)) != wanted)
                             gtk_orientable_set_orientation(GTK_ORIENTABLE(box), wanted);
                         }),
                         nullptr);
  return buttons;
}

void bar_buttons_add(GtkWidget* buttons, GtkWidget* button) {
  gtk_box_pack_start(GTK_BOX(buttons), button, FALSE, FALSE, 0);
}

}  // namespace pelto
