#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace pelto {

enum class Theme { light, dark };

// Everything about a window that is decided before the program runs. Sizes are logical pixels.
// Fields without a visible effect on Linux are still read, so that the same text is accepted
// on every platform.
struct WindowDescription {
  std::string label = "main";
  std::string title = "Pelto App";
  std::string url = "index.html";
  std::optional<std::string> user_agent;
  double width = 800;
  double height = 600;
  std::optional<double> x;
  std::optional<double> y;
  std::optional<Theme> theme;
  bool resizable = true;
  bool fullscreen = false;
  bool maximized = false;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<double> max_width;
  std::optional<double> max_height;
  bool decorations = true;
  bool transparent = false;
  std::string title_bar_style = "Visible";
  bool visible = true;
  bool focus = true;
  bool closable = true;
  bool minimizable = true;
  bool maximizable = true;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool center = false;
  bool skip_taskbar = false;
  std::optional<std::string> tabbing_identifier;
  std::optional<std::string> parent;
  bool drag_drop_enabled = true;
  bool browser_extensions_enabled = false;
  bool devtools = false;
  bool content_protected = false;
  bool hidden_title = false;
  bool incognito = false;
  std::optional<std::string> proxy_url;
  bool use_https_scheme = false;
  bool zoom_hotkeys_enabled = false;
  bool accept_first_mouse = false;
  bool create = true;
  // Read and kept, but with no effect on this platform.
  nlohmann::json prevent_overflow;
  bool visible_on_all_workspaces = false;
  std::optional<std::string> window_classname;
  nlohmann::json traffic_light_position;
  std::optional<std::string> additional_browser_args;
  std::optional<bool> shadow;
  nlohmann::json window_effects;
  nlohmann::json background_color;
  nlohmann::json background_throttling;
  bool javascript_disabled = false;
  bool allow_link_preview = true;
  bool disable_input_accessory_view = false;

  bool operator==(const WindowDescription&) const = default;
};

// Parses one JSON object whose keys are the fields above in camelCase or kebab-case.
// Throws pelto::Error on invalid JSON (a byte order mark or a comment included), an unknown key,
// a key given twice (in either spelling), a value of the wrong type or shape, or anything but
// white space after the object. The label is kept as written.
WindowDescription parse_window_description(std::string_view text);

}  // namespace pelto
