#include "gtk/view/emoji_chooser.hpp"

#include <gtk/gtk.h>

#include "gtk/base/glib_ptr.hpp"

namespace pelto {

void fit_emoji_chooser_to_narrow_windows() {
  static bool fitted = false;
  GdkScreen* screen = gdk_screen_get_default();
  if (fitted || !screen) return;
  fitted = true;
  // The theme's section buttons are 32 px with 4 px either side (Adwaita); the chooser's own CSS
  // node names are documented (popover.emoji-picker, button.emoji-section).
  auto css = GObjectPtr<GtkCssProvider>::adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(
      css.get(),
      "popover.emoji-picker button.emoji-section { margin-left: 2px; margin-right: 2px; "
      "min-width: 30px; }",
      -1, nullptr);
  // Above the theme, below the user's own gtk.css.
  gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(css.get()),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace pelto
