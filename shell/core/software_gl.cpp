/*
 * Gathers the device names and the environment setting in one step and judges them in another, so
 * the judgement itself touches neither disk nor environment.
 */
#include "core/software_gl.hpp"

#include <cstdlib>
#include <system_error>

#include "core/ascii.hpp"

namespace pelto {
namespace {

// Mesa's reading of a boolean option: these are false, anything else is true.
bool mesa_true(std::string_view value) {
  // Equal sizes turn the prefix test into a whole-word match: "NO" is false, "nope" is true.
  for (const std::string_view no : {"0", "n", "no", "f", "false"})
    if (value.size() == no.size() && ascii::starts_with_ignoring_case(value, no)) return false;
  return true;
}

}  // namespace

bool gl_is_software(const GraphicsDevices& devices) {
  if (devices.libgl_always_software && mesa_true(*devices.libgl_always_software)) return true;
  if (devices.nvidia) return false;
  // A "card0" node alone does not count as a GPU to render with.
  for (const auto& node : devices.dri_nodes)
    if (node.starts_with("renderD")) return false;
  return true;
}

GraphicsDevices graphics_devices(const std::filesystem::path& dev) {
  GraphicsDevices devices;
  std::error_code error;
  // When the directory cannot be opened, the list just stays empty.
  for (std::filesystem::directory_iterator it(dev / "dri", error), end; !error && it != end;
       it.increment(error))
    devices.dri_nodes.push_back(it->path().filename().string());
  devices.nvidia = std::filesystem::exists(dev / "nvidiactl", error);
  if (const char* value = std::getenv("LIBGL_ALWAYS_SOFTWARE")) devices.libgl_always_software = value;
  return devices;
}

}  // namespace pelto
