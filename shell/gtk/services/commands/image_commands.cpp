#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>

#include "core/bridge/command_args.hpp"
#include "gtk/application.hpp"
#include "gtk/base/glib_ptr.hpp"
#include "gtk/bridge/bridge.hpp"
#include "gtk/services/commands/command_families.hpp"
#include "gtk/services/commands/resource_table.hpp"

namespace pelto {
namespace {

using nlohmann::json;

// Raw pixels, 4 bytes a pixel in the order red, green, blue, alpha, rows from the top.
struct Image : Resource {
  static constexpr const char* kind = "image";
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // Holds no padding between rows: an image 2 wide and 3 high takes 24 bytes.
  std::vector<std::uint8_t> rgba;
};

// The longest side image.new accepts. At the limit on both sides the pixels take 16384 × 16384 × 4
// = 1073741824 bytes.
constexpr std::int64_t kMaxSide = 16384;

std::shared_ptr<Image> image_from_pixbuf(GdkPixbuf* decoded) {
  // Gives a new pixbuf with 4 channels even when the source has no alpha, which the row arithmetic
  // below needs. FALSE means that no colour is turned transparent. The decoded pixbuf itself is
  // left as it was.
  auto pixbuf = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_add_alpha(decoded, FALSE, 0, 0, 0));
  auto image = std::make_shared<Image>();
  image->width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(pixbuf.get()));
  image->height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(pixbuf.get()));
  const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf.get()));
  const std::size_t row = std::size_t{image->width} * 4;
  const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf.get());
  image->rgba.resize(row * image->height);
  // Rows in a pixbuf may carry padding past their last pixel.
  for (std::size_t y = 0; y < image->height; ++y)
    std::memcpy(&image->rgba[y * row], pixels + y * stride, row);
  return image;
}

std::shared_ptr<Image> decode(const CommandArgs& args, const std::vector<std::uint8_t>& bytes) {
  auto loader = GObjectPtr<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new());
  GErrorOut error;
  // Closing ends the decoding, so data cut short may only fail there. It runs only after a good
  // write, so the error is filled in at most once.
  const bool read = gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), error.out()) &&
                    gdk_pixbuf_loader_close(loader.get(), error.out());
  // The loader owns this pixbuf, so its pixels must be copied out before the loader goes at the
  // end of the function.
  GdkPixbuf* pixbuf = read ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
  if (!pixbuf) {
    // Any error of this close is dropped, so the page is told about the first failure.
    if (!read) gdk_pixbuf_loader_close(loader.get(), nullptr);
    // When the loader reported no error but made no picture, the message stands without a detail.
    // The code after this relies on fail not returning, as the pixbuf is null here.
    args.fail(std::string("the bytes are no image this application can read") +
              (error ? std::string(": ") + error.message() : std::string()));
  }
  return image_from_pixbuf(pixbuf);
}

}  // namespace

void register_image_commands(App& app, std::shared_ptr<ResourceTable> resources) {
  auto& commands = app.commands();
  commands.add("image.new", [resources](const json& args, const Caller&, Reply& reply) {
    const CommandArgs a("image.new", args);
    auto image = std::make_shared<Image>();
    // The lower bound of 1 rules out empty images, and the upper one keeps the value within 32
    // bits for the cast.
    image->width = static_cast<std::uint32_t>(a.integer("width", 1, kMaxSide));
    image->height = static_cast<std::uint32_t>(a.integer("height", 1, kMaxSide));
    image->rgba = a.bytes("rgba");
    // Checked before the image enters the table, so a refused one never takes an id. A 2 × 3 image
    // must bring 24 bytes.
    if (image->rgba.size() != std::size_t{image->width} * image->height * 4)
      a.fail("\"rgba\" must hold 4 bytes for each of the width × height pixels");
    reply.resolve(resources->add(std::move(image)));
  });
  commands.add("image.from_bytes", [resources](const json& args, const Caller&, Reply& reply) {
    const CommandArgs a("image.from_bytes", args);
    reply.resolve(resources->add(decode(a, a.bytes("bytes"))));
  });
  // Pages are given no way to read the user's files, this one included.
  commands.add("image.from_path", [](const json& args, const Caller&, Reply&) {
    CommandArgs("image.from_path", args).fail("not available: pages of this application read no files");
  });
  commands.add("image.size", [resources](const json& args, const Caller&, Reply& reply) {
    const auto& image = resource_arg<Image>(*resources, CommandArgs("image.size", args));
    reply.resolve({{"width", image.width}, {"height", image.height}});
  });
  commands.add("image.rgba", [resources](const json& args, const Caller&, Reply& reply) {
    reply.resolve(resource_arg<Image>(*resources, CommandArgs("image.rgba", args)).rgba);
  });
}

}  // namespace pelto
