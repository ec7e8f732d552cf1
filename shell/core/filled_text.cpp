/*
 * Fills named marks in a text in a single left-to-right scan.
 */
#include "core/filled_text.hpp"

namespace pelto {

std::string filled_text(std::string_view text,
                        std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    bool replaced = false;
    if (text[at] == '{') {
      for (const auto& [mark, value] : values) {
        const auto rest = text.substr(at + 1);
        if (rest.starts_with(mark) && rest.substr(mark.size()).starts_with('}')) {
          out.append(value);
          // Steps over the mark and both braces: for {name} that is 4 + 2 = 6 characters.
          at += mark.size() + 2;
          replaced = true;
          break;
        }
      }
    }
    // Also copies a '{' that opens no known mark.
    if (!replaced) out += text[at++];
  }
  return out;
}

}  // namespace pelto
