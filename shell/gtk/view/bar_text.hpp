#pragma once

typedef struct _GtkWidget GtkWidget;

namespace pelto {

// A line of a bar's words that wraps to the window's width, starting at the bar's start; an address,
// which has no spaces to wrap at, wraps anywhere.
GtkWidget* bar_text_new();

}  // namespace pelto
