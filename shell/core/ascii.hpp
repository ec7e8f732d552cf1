#pragma once

#include <algorithm>
#include <string_view>

// Character tests for protocol text (schemes, tags, keys). Unlike <cctype>, they do not change
// with the process locale, which GTK sets from the user's environment.
namespace pelto::ascii {

constexpr bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_alnum(char c) { return is_alpha(c) || is_digit(c); }
constexpr char to_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(),
                    [](char want, char got) { return to_lower(want) == to_lower(got); });
}

// A URL scheme: a letter, then letters, digits, "+", "-" or ".".
constexpr bool is_url_scheme(std::string_view text) {
  return !text.empty() && is_alpha(text[0]) &&
         std::all_of(text.begin(), text.end(), [](char c) { return is_alnum(c) || c == '+' || c == '-' || c == '.'; });
}

}  // namespace pelto::ascii
