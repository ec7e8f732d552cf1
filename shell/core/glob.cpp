#include "core/glob.hpp"

#include <cstddef>
#include <utility>
#include <vector>

#include "core/utf8.hpp"

namespace pelto {
namespace {

// Invalid bytes map into the low-surrogate block, which no valid UTF-8 sequence decodes to, so a
// stray byte in the pattern matches only the same stray byte in the text.
constexpr char32_t stray_byte_base = 0xDC00;

std::vector<char32_t> decode_utf8(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (const utf8::Step step = utf8::next(text, i); step.valid) {
      out.push_back(step.code);
      i += step.length;
    } else {
      out.push_back(stray_byte_base + static_cast<unsigned char>(text[i]));
      ++i;
    }
  }
  return out;
}

struct Token {
  enum class Kind { literal, any_one, char_class, any_run };
  Kind kind = Kind::literal;
  char32_t literal = 0;
  bool negated = false;
  std::vector<std::pair<char32_t, char32_t>> ranges;

  bool matches(char32_t c) const {
    switch (kind) {
      case Kind::literal:
        return c == literal;
      case Kind::any_one:
        return true;
      case Kind::char_class: {
        bool member = false;
        for (const auto& [low, high] : ranges) {
          member = member || (low <= c && c <= high);
        }
        return member != negated;
      }
      case Kind::any_run:
        break;
    }
    return false;
  }
};

// Reads a class starting just after its "[". Returns false when no closing "]" follows.
bool read_class(const std::vector<char32_t>& p, std::size_t& pos, Token& token) {
  std::size_t j = pos;
  token.kind = Token::Kind::char_class;
  if (j < p.size() && (p[j] == U'!' || p[j] == U'^')) {
    token.negated = true;
    ++j;
  }
  const auto read_member = [&]() {
    char32_t c = p[j++];
    if (c == U'\\' && j < p.size()) c = p[j++];
    return c;
  };
  bool first = true;
  while (j < p.size()) {
    if (p[j] == U']' && !first) {
      pos = j + 1;
      return true;
    }
    first = false;
    const char32_t low = read_member();
    if (j + 1 < p.size() && p[j] == U'-' && p[j + 1] != U']') {
      ++j;
      const char32_t high = read_member();
      token.ranges.emplace_back(low, high);
    } else {
      token.ranges.emplace_back(low, low);
    }
  }
  return false;
}

std::vector<Token> tokenize(const std::vector<char32_t>& p) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < p.size()) {
    Token token;
    const char32_t c = p[i++];
    if (c == U'*') {
      // Consecutive stars mean the same as one.
      if (!tokens.empty() && tokens.back().kind == Token::Kind::any_run) continue;
      token.kind = Token::Kind::any_run;
    } else if (c == U'?') {
      token.kind = Token::Kind::any_one;
    } else if (c == U'[') {
      std::size_t after = i;
      if (read_class(p, after, token)) {
        i = after;
      } else {
        token = Token{};
        token.literal = U'[';
      }
    } else if (c == U'\\' && i < p.size()) {
      token.literal = p[i++];
    } else {
      token.literal = c;
    }
    tokens.push_back(std::move(token));
  }
  return tokens;
}

}  // namespace

bool glob_match(std::string_view pattern, std::string_view text) {
  const std::vector<Token> tokens = tokenize(decode_utf8(pattern));
  const std::vector<char32_t> chars = decode_utf8(text);

  // Every token but a star takes exactly one character, so retrying only from the latest star is
  // enough: an earlier star could only give the later one less to choose from.
  constexpr std::size_t none = static_cast<std::size_t>(-1);
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t star = none;
  std::size_t star_text = 0;
  while (t < chars.size()) {
    if (p < tokens.size() && tokens[p].kind == Token::Kind::any_run) {
      star = p++;
      star_text = t;
    } else if (p < tokens.size() && tokens[p].matches(chars[t])) {
      ++p;
      ++t;
    } else if (star != none) {
      p = star + 1;
      t = ++star_text;
    } else {
      return false;
    }
  }
  while (p < tokens.size() && tokens[p].kind == Token::Kind::any_run) ++p;
  return p == tokens.size();
}

}  // namespace pelto
