#include "gtk/desktop/window_icons.hpp"

#include <gtk/gtk.h>

#include <string_view>
#include <utility>
#include <vector>

#include "core/context.hpp"
#include "gtk/base/glib_ptr.hpp"

namespace pelto {

void set_default_window_icons(const Context& context) {
  std::vector<GObjectPtr<GdkPixbuf>> icons;
  const RgbaImage& icon = context.default_window_icon;
  if (icon.width != 0 && icon.rgba.size() == std::size_t{icon.width} * icon.height * 4) {
    GBytesPtr bytes(g_bytes_new_static(icon.rgba.data(), icon.rgba.size()));
    icons.push_back(GObjectPtr<GdkPixbuf>::adopt(
        gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                  static_cast<int>(icon.height), static_cast<int>(icon.width * 4))));
  }
  for (const std::string_view image : context.window_icons_at_other_sizes) {
    GBytesPtr bytes(g_bytes_new_static(image.data(), image.size()));
    auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
    GErrorOut error;
    auto pixbuf =
        GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_stream(stream.get(), nullptr, error.out()));
    if (pixbuf)
      icons.push_back(std::move(pixbuf));
    else
      g_critical("a window icon did not decode: %s", error.message());
  }
  if (icons.empty()) return;
  // GTK copies the list and takes references of its own.
  GList* built = nullptr;
  for (auto it = icons.rbegin(); it != icons.rend(); ++it) built = g_list_prepend(built, it->get());
  GListPtr list(built);
  gtk_window_set_default_icon_list(list.get());
}

}  // namespace pelto
