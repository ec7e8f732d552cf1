#include "core/utf8.hpp"

namespace pelto::utf8 {
namespace {

// How many bytes a well-formed sequence with this lead byte has (0: it cannot start one), and the
// range of its first continuation byte, which rules out overlong forms, surrogates and code points
// above U+10FFFF.
struct Lead {
  std::size_t length;
  unsigned char second_low;
  unsigned char second_high;
  char32_t bits;
};

Lead classify(unsigned char lead) {
  if (lead < 0x80) return {1, 0, 0, lead};
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF, lead & 0x1Fu};
  if (lead == 0xE0) return {3, 0xA0, 0xBF, lead & 0x0Fu};
  if (lead == 0xED) return {3, 0x80, 0x9F, lead & 0x0Fu};
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF, lead & 0x0Fu};
  if (lead == 0xF0) return {4, 0x90, 0xBF, lead & 0x07u};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF, lead & 0x07u};
  if (lead == 0xF4) return {4, 0x80, 0x8F, lead & 0x07u};
  return {0, 0, 0, 0};
}

}  // namespace

Step next(std::string_view bytes, std::size_t at) {
  const Lead lead = classify(static_cast<unsigned char>(bytes[at]));
  if (lead.length == 0) return {false, 1, 0};
  char32_t code = lead.bits;
  std::size_t taken = 1;
  while (taken < lead.length && at + taken < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[at + taken]);
    const unsigned char low = taken == 1 ? lead.second_low : 0x80;
    const unsigned char high = taken == 1 ? lead.second_high : 0xBF;
    if (byte < low || byte > high) break;
    code = (code << 6) | (byte & 0x3Fu);
    ++taken;
  }
  if (taken == lead.length) return {true, taken, code};
  return {false, taken, 0};
}

}  // namespace pelto::utf8
