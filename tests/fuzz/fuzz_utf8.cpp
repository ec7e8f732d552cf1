// UTF-8 decoding: every step moves on by one to four bytes, and a valid step is exactly the shortest
// encoding of a Unicode scalar value.
#include <string>

#include "core/utf8.hpp"
#include "fuzz_input.hpp"

namespace {

std::string encoded(char32_t code) {
  std::string out;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzz::text_of(data, size);
  for (std::size_t at = 0; at < bytes.size();) {
    const pelto::utf8::Step step = pelto::utf8::next(bytes, at);
    fuzz::require(step.length >= 1 && step.length <= 4 && at + step.length <= bytes.size(),
                  "a step takes one to four bytes of the text");
    if (step.valid) {
      fuzz::require(step.code <= 0x10FFFF && (step.code < 0xD800 || step.code > 0xDFFF), "a scalar value");
      fuzz::require(encoded(step.code) == bytes.substr(at, step.length), "the shortest encoding");
    } else {
      // The ill-formed part is maximal, but no longer than a sequence's lead byte allows.
      fuzz::require(step.length == 1 || (static_cast<unsigned char>(bytes[at]) >= 0xC2 &&
                                         static_cast<unsigned char>(bytes[at]) <= 0xF4),
                    "only a lead byte starts a longer ill-formed part");
    }
    at += step.length;
  }
  return 0;
}
