/*
 * Queues a view's sign-in challenges so that one question is open at a time, and makes a realm fit
 * to quote. arrived() opens a question, parks the challenge or turns it away; next() yields
 * nothing until answered() or dropped() has closed the open one. A realm is decoded, filtered and
 * encoded again one character at a time.
 */
#include "core/view/sign_in_prompt.hpp"

#include <algorithm>

namespace pelto {

SignInGate::Decision SignInGate::arrived(const SignInChallenge& challenge) {
  // Refusals are checked first, so a declined challenge is turned away even when no question is
  // open.
  if (std::ranges::find(declined_, challenge) != declined_.end()) return Decision::decline;
  if (!open_) {
    open_ = challenge;
    return Decision::ask;
  }
  if (*open_ == challenge) return Decision::wait;
  if (std::ranges::find(later_, challenge) != later_.end()) return Decision::later;
  // A challenge turned away because the queue is full is not added to declined_, so it can still
  // be asked if it arrives again later.
  if (later_.size() >= kMaxWaitingChallenges) return Decision::decline;
  later_.push_back(challenge);
  return Decision::later;
}

void SignInGate::answered(bool signed_in) {
  if (open_ && !signed_in) declined_.push_back(*open_);
  open_.reset();
}

void SignInGate::dropped() { open_.reset(); }

std::optional<SignInChallenge> SignInGate::next() {
  if (open_ || later_.empty()) return std::nullopt;
  open_ = later_.front();
  later_.erase(later_.begin());
  return open_;
}

void SignInGate::withdrawn(const SignInChallenge& challenge) { std::erase(later_, challenge); }

void SignInGate::navigated() { declined_.clear(); }

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The next character of `text` from `at`, which moves past it; a byte that starts no well-formed
// UTF-8 sequence is one U+FFFD.
char32_t next_character(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) return lead;
  int length = 0;
  char32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 1;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 2;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 3;
    value = lead & 0x07;
  } else {
    return kReplacement;
  }
  // The caller's position moves past the continuation bytes only once the whole sequence is valid.
  // After a failure the next call starts right behind the lead byte: E2 41 gives U+FFFD, then "A".
  std::size_t end = at;
  for (int i = 0; i < length; ++i, ++end) {
    if (end >= text.size()) return kReplacement;
    const auto byte = static_cast<unsigned char>(text[end]);
    if ((byte & 0xC0) != 0x80) return kReplacement;
    value = (value << 6) | (byte & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  const char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
  // E0 80 AF would decode to 0x2F, below the 0x800 that a three-byte form must reach, so it is
  // refused.
  if (value < smallest[length] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return kReplacement;
  at = end;
  return value;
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

bool is_bidi_control(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

// The single quotation mark that stands for a double one.
char32_t single_quote_for(char32_t c) {
  switch (c) {
    case U'"':
    case 0xFF02:  // fullwidth
      return U'\'';
    case 0x201C:
      return 0x2018;
    case 0x201D:
      return 0x2019;
    case 0x201E:
      return 0x201A;
    case 0x201F:
      return 0x201B;
    case 0x00AB:
      return 0x2039;
    case 0x00BB:
      return 0x203A;
    case 0x301D:
    case 0x301E:
    case 0x301F:
      return U'\'';
    default:
      // Zero means no replacement; the caller has already turned U+0000 into a space.
      return 0;
  }
}

}  // namespace

std::string realm_for_display(std::string_view realm) {
  std::string shown;
  append_utf8(shown, 0x2068);  // first strong isolate
  for (std::size_t at = 0; at < realm.size();) {
    char32_t c = next_character(realm, at);
    // Dropping these also removes a U+2069 inside the realm, which would otherwise end the isolate
    // before the closing mark below.
    if (is_bidi_control(c)) continue;
    if (is_control(c)) c = U' ';
    if (const char32_t single = single_quote_for(c)) c = single;
    append_utf8(shown, c);
  }
  append_utf8(shown, 0x2069);  // pop directional isolate
  return shown;
}

}  // namespace pelto
