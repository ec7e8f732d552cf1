#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Whether the page can only be composited by Mesa's software rasterizer.
//
// The engine composites through GL. Without a GPU to render with, that GL is the software
// rasterizer: the "GPU" is the CPU, every picture the page draws is copied once more into a GL
// texture held in the process's own memory, and the rasterizer's compiler is loaded into every
// process that draws. Painting without compositing then costs less memory and no more time.
namespace pelto {

struct GraphicsDevices {
  std::vector<std::string> dri_nodes;  // the names in /dev/dri
  bool nvidia = false;                 // /dev/nvidiactl: the vendor's driver renders without a DRM node
  std::optional<std::string> libgl_always_software;  // Mesa's LIBGL_ALWAYS_SOFTWARE, when set
};

// Mesa renders on a GPU only through a DRM render node ("renderD128", ...) or the NVIDIA driver's
// own device, and not at all when LIBGL_ALWAYS_SOFTWARE is set to anything Mesa reads as true.
bool gl_is_software(const GraphicsDevices& devices);

// What this machine has, read from `dev` (/dev) and the environment.
GraphicsDevices graphics_devices(const std::filesystem::path& dev = "/dev");

}  // namespace pelto
