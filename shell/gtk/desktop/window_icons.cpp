#include "gtk/desktop/window_icons.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <string_view>
#include <utility>

#include "core/context.hpp"
#include "gtk/base/worker.hpp"

namespace pelto {

std::future<WindowIcons> decode_window_icons(const Context& context) {
  auto decoded = std::make_shared<std::promise<WindowIcons>>();
  std::future<WindowIcons> icons = decoded->get_future();
  run_on_worker([decoded, icon = context.default_window_icon, others = context.window_icons_at_other_sizes] {
    WindowIcons pictures;
    if (icon.width != 0 && icon.rgba.size() == std::size_t{icon.width} * icon.height * 4) {
      GBytesPtr bytes(g_bytes_new_static(icon.rgba.data(), icon.rgba.size()));
      pictures.push_back(GObjectPtr<GdkPixbuf>::adopt(
          gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                    static_cast<int>(icon.height), static_cast<int>(icon.width * 4))));
    }
    for (const std::string_view image : others) {
      GBytesPtr bytes(g_bytes_new_static(image.data(), image.size()));
      auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
      GErrorOut error;
      auto pixbuf =
          GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_stream(stream.get(), nullptr, error.out()));
      if (pixbuf)
        pictures.push_back(std::move(pixbuf));
      else
        g_critical("a window icon did not decode: %s", error.message());
    }
    decoded->set_value(std::move(pictures));
  });
  return icons;
}

void set_default_window_icons(const WindowIcons& icons) {
  if (icons.empty()) return;
  // GTK copies the list and takes references of its own.
  GList* built = nullptr;
  for (auto it = icons.rbegin(); it != icons.rend(); ++it) built = g_list_prepend(built, it->get());
  GListPtr list(built);
  gtk_window_set_default_icon_list(list.get());
}

}  // namespace pelto
