/*
 * Writes store files as indented JSON and reads them back strictly. Reading passes the text check,
 * then a nesting scan that uses a counter instead of recursion, and only then the real parse, so
 * text that is too deep is turned away before a value is built from it.
 */
#include "core/store_text.hpp"

#include "core/json_text.hpp"

namespace pelto {
namespace {

// Only needs to be right for valid JSON: anything else fails the real parse afterwards.
bool nesting_exceeds(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      // The character after a backslash is skipped whatever it is, so an escaped quote does not
      // end the string and brackets after it stay uncounted.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

}  // namespace

std::string to_store_text(const nlohmann::json& object) {
  return object.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<nlohmann::json> parse_store_text(std::string_view text) {
  if (json_text_problem(text)) return std::nullopt;
  if (nesting_exceeds(text, kStoreTextMaxDepth)) return std::nullopt;
  nlohmann::json value = nlohmann::json::parse(text.begin(), text.end(), nullptr,
                                               /*allow_exceptions=*/false, /*ignore_comments=*/false);
  // With exceptions off, a failed parse comes back as a discarded value.
  if (value.is_discarded() || !value.is_object()) return std::nullopt;
  return value;
}

}  // namespace pelto
