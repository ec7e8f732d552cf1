/*
 * Checks how the program tells software GL from a GPU, in two separate steps. gl_is_software
 * decides from a GraphicsDevices value alone, so a table covers it; graphics_devices fills such a
 * value from a device folder and the environment, so it runs on a folder tree built here.
 */
#include "core/software_gl.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using pelto::GraphicsDevices;

TEST(SoftwareGl, OnlyARenderNodeOrTheNvidiaDeviceGivesAGpu) {
  const struct {
    const char* name;
    // In order: the names under dri, whether the NVIDIA device is there, and the value of
    // LIBGL_ALWAYS_SOFTWARE, nullopt when unset.
    GraphicsDevices devices;
    bool software;
  } cases[] = {
      {"no /dev/dri at all: a container, Xvfb, a remote desktop", {{}, false, std::nullopt}, true},
      {"a render node", {{"card0", "renderD128", "by-path"}, false, std::nullopt}, false},
      {"a display device without a render node (a bare KMS driver)",
       {{"card0", "by-path"}, false, std::nullopt},
       true},
      {"the NVIDIA driver without its DRM module", {{}, true, std::nullopt}, false},
      {"a render node, software asked for", {{"renderD128"}, false, "1"}, true},
      {"software asked for on NVIDIA", {{}, true, "true"}, true},
      {"an empty value is true to Mesa", {{"renderD128"}, false, ""}, true},
      {"turned off in words Mesa knows", {{"renderD128"}, false, "FALSE"}, false},
      {"turned off with 0", {{"renderD128"}, false, "0"}, false},
      {"\"no\" but not \"nope\"", {{"renderD128"}, false, "nope"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pelto::gl_is_software(c.devices), c.software);
  }
}

TEST(SoftwareGl, ReadsTheDevicesOfAFolder) {
  namespace fs = std::filesystem;
  // mkdtemp writes the final name over the X's, so it needs a string it can change.
  std::string pattern = (fs::temp_directory_path() / "software_gl_test.XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dev = pattern;
  fs::create_directories(dev / "with" / "dri");
  // An empty plain file is enough, as nodes are listed by name.
  std::ofstream(dev / "with" / "dri" / "renderD128");
  std::ofstream(dev / "with" / "nvidiactl");
  fs::create_directories(dev / "without");
  // A value inherited from the caller's environment would break the check that the setting is
  // absent.
  unsetenv("LIBGL_ALWAYS_SOFTWARE");

  const auto seen = pelto::graphics_devices(dev / "with");
  EXPECT_EQ(seen.dri_nodes, std::vector<std::string>{"renderD128"});
  EXPECT_TRUE(seen.nvidia);
  EXPECT_FALSE(seen.libgl_always_software);
  const auto none = pelto::graphics_devices(dev / "without");
  EXPECT_TRUE(none.dri_nodes.empty());
  EXPECT_FALSE(none.nvidia);
  fs::remove_all(dev);
}

}  // namespace
