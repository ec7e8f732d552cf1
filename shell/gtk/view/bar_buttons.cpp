#include "gtk/view/bar_buttons.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <vector>

#include "gtk/base/glib_ptr.hpp"

namespace pelto {
namespace {

constexpr int kSpacing = 6;

// The row's buttons that show, in order, past the spacer that comes first.
std::vector<GtkWidget*> shown_buttons(GtkWidget* buttons) {
  std::vector<GtkWidget*> shown;
  const GListPtr children(gtk_container_get_children(GTK_CONTAINER(buttons)));
  for (GList* child = children ? children->next : nullptr; child; child = child->next) {
    auto* button = static_cast<GtkWidget*>(child->data);
    if (gtk_widget_get_visible(button)) shown.push_back(button);
  }
  return shown;
}

// The width the visible buttons take side by side.
int width_side_by_side(GtkWidget* buttons) {
  const auto shown = shown_buttons(buttons);
  int width = 0;
  for (GtkWidget* button : shown) {
    int natural = 0;
    gtk_widget_get_preferred_width(button, nullptr, &natural);
    width += natural;
  }
  return width + (shown.size() > 1 ? static_cast<int>(shown.size() - 1) * kSpacing : 0);
}

// The row asks for no more width than its widest button: it can always go one above the other.
// Asking for the buttons' width side by side instead, it would be given that much however narrow
// the window, and would never find that they do not fit.
GtkWidgetClass* row_parent_class = nullptr;

void widest_button_minimum(GtkWidget* buttons, int* minimum, int* natural) {
  row_parent_class->get_preferred_width(buttons, minimum, natural);
  int widest = 0;
  for (GtkWidget* button : shown_buttons(buttons)) {
    int button_minimum = 0;
    gtk_widget_get_preferred_width(button, &button_minimum, nullptr);
    widest = std::max(widest, button_minimum);
  }
  *minimum = std::min(*minimum, widest);
}

GType bar_buttons_type() {
  static const GType type = [] {
    GTypeQuery box;
    g_type_query(GTK_TYPE_BOX, &box);
    return g_type_register_static_simple(
        GTK_TYPE_BOX, "PeltoBarButtons", box.class_size,
        [](gpointer row_class, gpointer) {
          row_parent_class = GTK_WIDGET_CLASS(g_type_class_peek_parent(row_class));
          GTK_WIDGET_CLASS(row_class)->get_preferred_width = widest_button_minimum;
        },
        box.instance_size, nullptr, static_cast<GTypeFlags>(0));
  }();
  return type;
}

}  // namespace

GtkWidget* bar_buttons_new() {
  GtkWidget* buttons = GTK_WIDGET(
      g_object_new(bar_buttons_type(), "orientation", GTK_ORIENTATION_HORIZONTAL, "spacing", kSpacing, nullptr));
  gtk_widget_set_hexpand(buttons, TRUE);
  // Pushes the buttons to the end of the row while they are side by side.
  GtkWidget* spacer = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_box_pack_start(GTK_BOX(buttons), spacer, TRUE, TRUE, 0);
  gtk_widget_show(spacer);
  g_signal_connect_after(buttons, "size-allocate", G_CALLBACK(+[](GtkWidget* box, GdkRectangle* allocation, gpointer) {
                           const bool fit = allocation->width >= width_side_by_side(box);
                           const auto wanted = fit ? GTK_ORIENTATION_HORIZONTAL : GTK_ORIENTATION_VERTICAL;
                           if (gtk_orientable_get_orientation(GTK_ORIENTABLE(box)) == wanted) return;
                           // A new size asked for while this one is given out is lost: asked
                           // right after, the row takes its new shape at once.
                           g_object_set_data(G_OBJECT(box), "wanted", GINT_TO_POINTER(wanted + 1));
                           g_idle_add_full(
                               G_PRIORITY_HIGH_IDLE,
                               +[](gpointer data) -> gboolean {
                                 auto* row = static_cast<GtkWidget*>(data);
                                 const int shape = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(row), "wanted"));
                                 if (shape)
                                   gtk_orientable_set_orientation(GTK_ORIENTABLE(row),
                                                                  static_cast<GtkOrientation>(shape - 1));
                                 g_object_set_data(G_OBJECT(row), "wanted", nullptr);
                                 return G_SOURCE_REMOVE;
                               },
                               g_object_ref(box), g_object_unref);
                         }),
                         nullptr);
  return buttons;
}

void bar_buttons_add(GtkWidget* buttons, GtkWidget* button) {
  gtk_box_pack_start(GTK_BOX(buttons), button, FALSE, FALSE, 0);
}

}  // namespace pelto
