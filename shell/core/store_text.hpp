#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace pelto {

// Deepest nesting of arrays and objects that parse_store_text accepts. Writing a value is
// recursive, so a corrupt file nested a million levels deep must not load.
inline constexpr std::size_t kStoreTextMaxDepth = 128;

// The exact text of a store file: two-space indentation, `"key": value`, object members in
// ascending bytewise key order, "{}" and "[]" when empty, control characters escaped
// (\b \f \n \r \t, otherwise \u00xx), everything else verbatim UTF-8, no line feed after the
// last brace. Numbers keep their form (unsigned, signed, double). Bytes that are not UTF-8
// are written as U+FFFD, so this never fails.
std::string to_store_text(const nlohmann::json& object);

// Reads a store file strictly: exactly one JSON object, with only spaces, tabs, carriage
// returns and line feeds around it. Anything else (another kind of value, trailing text, a
// byte order mark, comments, nesting deeper than kStoreTextMaxDepth) gives nullopt.
std::optional<nlohmann::json> parse_store_text(std::string_view text);

}  // namespace pelto
