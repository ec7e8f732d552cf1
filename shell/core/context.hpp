#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/bridge/local_bundle.hpp"
#include "core/permissions.hpp"

namespace pelto {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;
  std::string build_metadata;
  std::string to_string() const;
};

struct PackageInfo {
  std::string name;
  SemanticVersion version;
};

// Settings of the shell that a program fixes at build time.
struct AppConfig {
  std::string product_name;
  std::string identifier;
  // The scheme of the local pages: "<local_scheme>://localhost".
  std::string local_scheme;
};

// A raw RGBA image, rows from the top, 8 bits a channel.
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::string_view rgba;
};

// Everything the shell is given once, before it starts, and only reads afterwards.
struct Context {
  AppConfig config;
  PackageInfo package;
  RgbaImage default_window_icon;
  // The same picture at the other sizes desktops ask for (16 to 256 pixels), as PNG images: the
  // window offers them all, and docks and switchers take the size they draw instead of scaling one.
  std::vector<std::string_view> window_icons_at_other_sizes;
  PermissionSet permissions;
  // Pages served at the local origin.
  std::span<const BundleEntry> bundle;
  // The folder of the program's module for the engine's page processes; empty for none.
  std::string page_process_folder;
};

}  // namespace pelto
