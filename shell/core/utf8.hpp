#pragma once

#include <cstddef>
#include <string_view>

namespace pelto::utf8 {

// One step of decoding: a well-formed sequence and its code point, or the maximal ill-formed part
// (at least one byte) that starts there. Overlong forms, surrogates and code points above U+10FFFF
// are ill-formed.
struct Step {
  bool valid = false;
  std::size_t length = 0;  // bytes taken
  char32_t code = 0;       // when valid
};

// The step that starts at `bytes[at]`; `at` must be inside `bytes`.
Step next(std::string_view bytes, std::size_t at);

}  // namespace pelto::utf8
