/*
 * Judges what a page wants to share, then derives from an accepted item the choices, the mail
 * address and the text shown to the user. check_share_data is the gate: it turns JSON into a
 * SharedItem or a named refusal, and share_data_verdict wraps its result for the page.
 * share_choices then works on the item alone and takes its mail address from share_email, which
 * encodes title and body by different rules.
 */
#include "core/bridge/web_share.hpp"

#include <nlohmann/json.hpp>

#include "core/bridge/site_abilities.hpp"
#include "core/url_origin.hpp"
#include "core/url_scope.hpp"
#include "core/utf8.hpp"

namespace pelto {
namespace {

constexpr const char* kMembers[] = {"title", "text", "url"};

ShareDataCheck refused(std::string error, std::string message) {
  return {std::nullopt, std::move(error), std::move(message)};
}

// What may be in a part of a "mailto:" address as it is; anything else is percent-encoded.
bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

void percent_encode(std::string& out, unsigned char c) {
  static constexpr char hex[] = "0123456789ABCDEF";
  out += '%';
  // High four bits first: "/" is 0x2F and becomes "%2F".
  out += hex[c >> 4];
  out += hex[c & 0xF];
}

// A header's value: one line.
std::string encoded_subject(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    // A line break must not survive in a header, so each control becomes a space, which is then
    // written as "%20".
    if (c < 0x20 || c == 0x7F) c = ' ';
    unreserved(c) ? void(out += static_cast<char>(c)) : percent_encode(out, c);
  }
  return out;
}

// A body's line breaks, whichever the page used, are CR LF in a mail.
std::string encoded_body(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\r' || c == '\n') {
      // Skips the LF of a CR LF pair so that it counts as one break: "a\r\nb" gives "a%0D%0Ab".
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "%0D%0A";
      continue;
    }
    unreserved(c) ? void(out += static_cast<char>(c)) : percent_encode(out, c);
  }
  return out;
}

}  // namespace

ShareDataCheck check_share_data(std::string_view json) {
  const auto data = nlohmann::json::parse(json, nullptr, false);
  if (!data.is_object()) return refused("TypeError", "The share data is not an object.");
  SharedItem item;
  bool given = false;
  for (const char* name : kMembers) {
    const auto member = data.find(name);
    if (member == data.end()) continue;
    // Null means the address did not parse, so it gets its own message ahead of the general type
    // test.
    if (std::string_view(name) == "url" && member->is_null())
      return refused("TypeError", "The address to share is not a valid URL.");
    if (!member->is_string())
      return refused("TypeError", std::string("The share data's ") + name + " is not a string.");
    // Set even for an empty string: a page that gives an empty title has given something.
    given = true;
    const auto& value = member->get_ref<const std::string&>();
    if (std::string_view(name) == "title") item.title = value;
    if (std::string_view(name) == "text") item.text = value;
    if (std::string_view(name) == "url") item.url = value;
  }
  std::uint64_t files = 0;
  if (const auto member = data.find("files"); member != data.end()) {
    // The parser marks only integers without a minus sign as unsigned, so -1 and 1.5 are both
    // refused here.
    if (!member->is_number_unsigned()) return refused("TypeError", "The share data's files are not a list.");
    files = member->get<std::uint64_t>();
  }
  if (!given && files == 0) return refused("TypeError", "There is nothing to share.");
  // Tests for the member, not for a filled item.url, so an empty address that the page gave is
  // judged too.
  if (data.contains("url")) {
    const std::string scheme = url_scheme(item.url);
    if ((scheme != "http" && scheme != "https") || url_origin(item.url).empty())
      return refused("TypeError", "Only http and https addresses can be shared.");
  }
  // Comes last so that malformed data or a bad address is a TypeError even when files are given.
  if (files > 0) return refused("NotAllowedError", "Sharing files is not supported.");
  return {std::move(item), {}, {}};
}

std::string share_data_verdict(std::string_view json) {
  const ShareDataCheck check = check_share_data(json);
  if (!check.item) return site_ability_refusal(check.error, check.message);
  // Only what the page gave: an empty title it gave is still a title.
  const auto data = nlohmann::json::parse(json, nullptr, false);
  nlohmann::json value = nlohmann::json::object();
  for (const char* name : kMembers)
    if (data.contains(name)) value[name] = data[name];
  return site_ability_value(value);
}

ShareChoices share_choices(const SharedItem& item, const UrlScope& link_scope) {
  ShareChoices choices;
  choices.copy_link = !item.url.empty();
  choices.copy_text = item.url.empty() && !item.text.empty();
  choices.email = share_email(item);
  // The scope's check returns nothing for an address it lets through, hence the negation.
  choices.browser = !item.url.empty() && !link_scope.check(item.url, std::nullopt);
  return choices;
}

std::string share_email(const SharedItem& item) {
  std::string body = item.text;
  // Puts the address on its own line; encoded_body later turns this break into "%0D%0A".
  if (!body.empty() && !item.url.empty()) body += "\n";
  body += item.url;
  if (body.empty() && item.title.empty()) return {};
  std::string address = "mailto:";
  char separator = '?';
  if (!item.title.empty()) {
    address += "?subject=" + encoded_subject(item.title);
    separator = '&';
  }
  // The first field follows "?", a second one "&": title "Hi" with text "a b" gives
  // "mailto:?subject=Hi&body=a%20b".
  if (!body.empty()) address += separator + std::string("body=") + encoded_body(body);
  // Measured after encoding, which can triple the length. A mail that is too long is dropped
  // whole, not cut.
  return address.size() > kMaxShareEmail ? std::string() : address;
}

std::string share_sheet_line(std::string_view text, std::size_t limit) {
  std::string line;
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size();) {
    // Tested only while text remains, so text of exactly `limit` characters gets no "…": with a
    // limit of 3, "abc" stays and "abcd" becomes "abc…".
    if (characters == limit) {
      line += "…";
      break;
    }
    const auto step = utf8::next(text, at);
    if (!step.valid) {
      line += "\uFFFD";
    } else if (step.code < 0x20 || step.code == 0x7F) {
      line += ' ';
    } else {
      line.append(text.substr(at, step.length));
    }
    // Invalid bytes advance by the decoder's length as well, so the loop ends only if that length
    // is never zero.
    at += step.length;
    ++characters;
  }
  return line;
}

}  // namespace pelto
