#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace pelto {

// The link opener's name: the prefix of its commands and the name of its URL scope in the
// permission set, which also bounds what the user may open in the browser from the context menu.
inline constexpr std::string_view kLinkOpenerName = "opener";

// What a page asks the link opener to open: a URL or a file path, and the program to open it
// with when the page names one.
struct OpenRequest {
  std::string target;
  std::optional<std::string> program;
};

// The arguments of the link opener's commands as pages send them. Each reader throws
// pelto::Error naming the command and the argument that is missing or not text; other keys are
// ignored, and a "with" of null counts as left out.

// { "url": "<text>", "with": "<program>" (optional) }
OpenRequest read_open_url_args(const nlohmann::json& args);
// { "path": "<text>", "with": "<program>" (optional) }
OpenRequest read_open_path_args(const nlohmann::json& args);
// { "path": "<text>" }
std::string read_reveal_args(const nlohmann::json& args);

}  // namespace pelto
