#pragma once

#include <string_view>

namespace pelto {

// Whole-text, case-sensitive glob match over UTF-8 text.
//   *        any run of characters, "/" included
//   ?        exactly one character
//   [...]    one character of a class: members, ranges "a-z", negation by a leading "!" or "^";
//            a "]" right after the opening (or the negation) is a member
//   \x       the character x itself, inside or outside a class
// An unterminated "[" and a trailing "\" stand for themselves. Bytes that are not valid UTF-8
// count as one character each. Runs in O(pattern x text) at worst, never exponential.
bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace pelto
