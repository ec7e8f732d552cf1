#pragma once

#include <optional>
#include <string_view>

namespace pelto {

// What makes a text unfit for the JSON reader although the reader would take it: it skips a
// byte order mark on its own, and takes a NUL byte for the end of input, ignoring whatever follows.
// Valid JSON text has neither. Nothing when the text has none of these.
inline std::optional<std::string_view> json_text_problem(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) return "the text begins with a byte order mark";
  if (text.find('\0') != std::string_view::npos) return "the text contains a NUL byte";
  return std::nullopt;
}

}  // namespace pelto
