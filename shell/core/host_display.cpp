/*
 * Turns the ASCII form of international host names back into readable Unicode, label by label.
 * Each label goes through label_code_points, which checks the prefix and runs the Punycode
 * decoder, and the code points are then written out as UTF-8. decode_idna_label returns any label
 * that decodes, while host_for_display first puts the code points through safe_to_show and keeps
 * the ASCII form when that refuses them.
 */
#include "core/host_display.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>

#include "core/ascii.hpp"

namespace pelto {
namespace {

// Punycode's parameters for IDNA (RFC 3492, section 5).
constexpr std::uint32_t kBase = 36, kTMin = 1, kTMax = 26, kSkew = 38, kDamp = 700, kInitialBias = 72,
                        kInitialN = 0x80;
constexpr std::string_view kAcePrefix = "xn--";

// Derives the next bias from the size of the number just read. Each division by 35 adds 36 to the
// result. For delta 1000 and 10 points, not first: 500 + 50 = 550 is above 455, so it becomes 15
// with k = 36, and the result is 36 + 540 / 53 = 46.
std::uint32_t adapt(std::uint32_t delta, std::uint32_t points, bool first) {
  delta = first ? delta / kDamp : delta / 2;
  delta += delta / points;
  std::uint32_t k = 0;
  while (delta > ((kBase - kTMin) * kTMax) / 2) {
    delta /= kBase - kTMin;
    k += kBase;
  }
  return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
}

std::optional<std::uint32_t> digit_value(char c) {
  if (c >= 'a' && c <= 'z') return c - 'a';
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= '0' && c <= '9') return c - '0' + 26;
  return std::nullopt;
}

// Rebuilds a label from its plain characters and the insertions coded after them. "bcher-kva"
// starts as "bcher"; k, v and a are the digits 10, 21 and 0, which give 10 + 21 * 35 = 745, and
// that inserts U+00FC at index 1.
std::optional<std::u32string> punycode_decode(std::string_view input) {
  constexpr auto kMax = std::numeric_limits<std::uint32_t>::max();
  std::u32string output;
  // The last hyphen is the delimiter, since the plain part may hold hyphens of its own.
  const auto delimiter = input.rfind('-');
  std::size_t in = 0;
  if (delimiter != std::string_view::npos) {
    for (char c : input.substr(0, delimiter)) {
      if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
      output += static_cast<char32_t>(c);
    }
    in = delimiter + 1;
  }
  std::uint32_t n = kInitialN, i = 0, bias = kInitialBias;
  while (in < input.size()) {
    const std::uint32_t old_i = i;
    std::uint32_t w = 1;
    for (std::uint32_t k = kBase;; k += kBase) {
      if (in >= input.size()) return std::nullopt;
      const auto digit = digit_value(input[in++]);
      // Dividing keeps the test itself from overflowing; once it passes, i + digit * w fits in 32
      // bits.
      if (!digit || *digit > (kMax - i) / w) return std::nullopt;
      i += *digit * w;
      // The threshold is k - bias held to 1..26, and a digit below it ends the number. With the
      // initial bias of 72 it is 1 at k = 36 and 72, then 26 at k = 108.
      const std::uint32_t t = k <= bias ? kTMin : k >= bias + kTMax ? kTMax : k - bias;
      if (*digit < t) break;
      if (w > kMax / (kBase - t)) return std::nullopt;
      w *= kBase - t;
    }
    const auto points = static_cast<std::uint32_t>(output.size() + 1);
    bias = adapt(i - old_i, points, old_i == 0);
    if (i / points > kMax - n) return std::nullopt;
    // i counts slots and code points together: 745 over 6 slots moves n by 124, from 128 to 252,
    // and the remainder 1 is the slot.
    n += i / points;
    i %= points;
    if (n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF)) return std::nullopt;
    output.insert(output.begin() + i, static_cast<char32_t>(n));
    ++i;
  }
  return output;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Writing systems, coarsely: enough to tell a label written in one from a label that mixes them.
enum class Script { common, latin, greek, cyrillic, armenian, hebrew, arabic, thai, georgian, hangul, hiragana,
                    // indic_first stands for ten values, one for each block of 128 from U+0900 to
                    // U+0DFF, so a new script must go before it; 1000 keeps unknown clear of them.
                    katakana, bopomofo, han, indic_first, unknown = 1000 };

// Upper-case ASCII has no range here and comes out unknown, so labels are expected in lower case.
// U+30FC lies in the katakana range too and is common only because its test runs earlier.
Script script_of(char32_t c) {
  if (c == '-' || (c >= '0' && c <= '9')) return Script::common;
  if ((c >= 0x300 && c <= 0x36F) || c == 0x30FC) return Script::common;  // combining marks; the long-vowel mark
  if ((c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) || (c >= 0x1E00 && c <= 0x1EFF))
    return Script::latin;
  if ((c >= 0x370 && c <= 0x3FF) || (c >= 0x1F00 && c <= 0x1FFF)) return Script::greek;
  if (c >= 0x400 && c <= 0x52F) return Script::cyrillic;
  if (c >= 0x530 && c <= 0x58F) return Script::armenian;
  if (c >= 0x590 && c <= 0x5FF) return Script::hebrew;
  if ((c >= 0x600 && c <= 0x6FF) || (c >= 0x750 && c <= 0x77F)) return Script::arabic;
  // Devanagari to Sinhala: one block of 128 each.
  if (c >= 0x900 && c <= 0xDFF) return static_cast<Script>(static_cast<int>(Script::indic_first) + (c - 0x900) / 0x80);
  if (c >= 0xE00 && c <= 0xE7F) return Script::thai;
  if (c >= 0x10A0 && c <= 0x10FF) return Script::georgian;
  if ((c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0xAC00 && c <= 0xD7AF))
    return Script::hangul;
  if (c >= 0x3040 && c <= 0x309F) return Script::hiragana;
  if (c >= 0x30A0 && c <= 0x30FF) return Script::katakana;
  if (c >= 0x3100 && c <= 0x312F) return Script::bopomofo;
  if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF)) return Script::han;
  return Script::unknown;
}

// Cyrillic letters drawn like Latin ones: a label of these alone reads as a Latin word.
bool looks_latin(char32_t c) {
  static constexpr std::u32string_view kLookAlikes = U"асеіјорѕухһԁԛԝӏ";
  return kLookAlikes.find(c) != std::u32string_view::npos;
}

// Judges a label by the set of scripts in it, common characters left out. One unknown character
// refuses the label, even if it is the only script. Latin with Han passes, while Latin with
// Cyrillic fits none of the three sets and is refused.
bool safe_to_show(const std::u32string& label) {
  std::set<Script> scripts;
  for (char32_t c : label)
    if (const Script s = script_of(c); s != Script::common) scripts.insert(s);
  if (scripts.contains(Script::unknown)) return false;
  if (scripts == std::set{Script::cyrillic})
    return !std::all_of(label.begin(), label.end(), [](char32_t c) { return looks_latin(c) || c == '-'; });
  if (scripts.size() <= 1) return true;
  // Latin beside the scripts Chinese, Japanese and Korean are written in.
  static const std::set<Script> kJapanese{Script::latin, Script::han, Script::hiragana, Script::katakana};
  static const std::set<Script> kChinese{Script::latin, Script::han, Script::bopomofo};
  static const std::set<Script> kKorean{Script::latin, Script::han, Script::hangul};
  auto within = [&](const std::set<Script>& allowed) {
    return std::all_of(scripts.begin(), scripts.end(), [&](Script s) { return allowed.contains(s); });
  };
  return within(kJapanese) || within(kChinese) || within(kKorean);
}

// The code points of an IDNA label, or nothing when it is not a valid one.
std::optional<std::u32string> label_code_points(std::string_view label) {
  if (!ascii::starts_with_ignoring_case(label, kAcePrefix)) return std::nullopt;
  auto decoded = punycode_decode(label.substr(kAcePrefix.size()));
  // A label that decodes to ASCII alone was never an international one.
  if (!decoded || decoded->empty() || std::all_of(decoded->begin(), decoded->end(), [](char32_t c) { return c < 0x80; }))
    return std::nullopt;
  return decoded;
}

}  // namespace

std::optional<std::string> decode_idna_label(std::string_view label) {
  const auto points = label_code_points(label);
  if (!points) return std::nullopt;
  std::string text;
  for (char32_t c : *points) append_utf8(text, c);
  return text;
}

std::string host_for_display(std::string_view ascii_host) {
  std::string shown;
  std::size_t start = 0;
  while (true) {
    // After the last dot find() gives npos; min() turns that into the end of the host, so the last
    // label takes the same path as the others.
    const auto dot = std::min(ascii_host.find('.', start), ascii_host.size());
    const std::string_view label = ascii_host.substr(start, dot - start);
    const auto points = label_code_points(label);
    if (points && safe_to_show(*points)) {
      for (char32_t c : *points) append_utf8(shown, c);
    } else {
      shown += label;
    }
    if (dot == ascii_host.size()) return shown;
    shown += '.';
    start = dot + 1;
  }
}

}  // namespace pelto
