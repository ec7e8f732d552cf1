#pragma once

typedef struct _GtkWidget GtkWidget;

namespace pelto {

// The row of answers of a bar in the view's frame: side by side at its end when they fit the bar's
// width, else one above the other across the bar, so that no translation of their words makes the
// bar wider than the window.
GtkWidget* bar_buttons_new();
// Adds `button` after those already there.
void bar_buttons_add(GtkWidget* buttons, GtkWidget* button);

}  // namespace pelto
