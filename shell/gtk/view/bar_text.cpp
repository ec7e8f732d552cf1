/*
 * Makes an empty, left-aligned label of at most about 50 characters' natural width, breaking
 * inside words only where whole words do not fit.
 */
#include "gtk/view/bar_text.hpp"

#include <gtk/gtk.h>

namespace pelto {

GtkWidget* bar_text_new() {
  GtkWidget* label = gtk_label_new(nullptr);
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 50);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  return label;
}

}  // namespace pelto
