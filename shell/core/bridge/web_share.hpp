#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pelto {

class UrlScope;

// What a page of the site shares with navigator.share: its title, its text and its address, each
// empty when not given.
struct SharedItem {
  std::string title;
  std::string text;
  std::string url;

  friend bool operator==(const SharedItem&, const SharedItem&) = default;
};

// The judgment of a page's share data, or why it is refused: `error` names the exception the
// page's call throws or rejects with ("TypeError", "NotAllowedError"), empty when `item` is set.
struct ShareDataCheck {
  std::optional<SharedItem> item;
  std::string error;
  std::string message;
};

// Judges share data as the page's script has converted it, JSON text of an object: "title",
// "text" and "url" as strings when the page gave them, "url" already resolved against the page's
// base address by the engine's own URL parser (null when it did not parse), "files" the number of
// files given. As the web's sharing rules have it: with nothing to share, or an address that is not
// http or https, it is a TypeError; files, which this program does not share, are not allowed.
// Anything else (no object, members of other types, an address that is not absolute) is a
// TypeError too, whoever sent it. The same rule answers canShare in the page and judges the
// request again in the program, since the page may be another's by then.
ShareDataCheck check_share_data(std::string_view json);
// The same as the answer to the page's module: site_ability_value with the item's members that
// are set, or site_ability_refusal.
std::string share_data_verdict(std::string_view json);

// What the share sheet offers for `item`.
struct ShareChoices {
  bool copy_link = false;  // the address to the clipboard
  bool copy_text = false;  // with no address, the text
  std::string email;       // the "mailto:" address for the mail program; empty when none is offered
  bool browser = false;    // the address to the default browser, as the link opener's scope allows

  friend bool operator==(const ShareChoices&, const ShareChoices&) = default;
};
ShareChoices share_choices(const SharedItem& item, const UrlScope& link_scope);

// The mail to the desktop's mail program: the title as its subject, the text and the address as
// its body, each percent-encoded as UTF-8 but for the characters no part of a "mailto:" address
// gives a meaning to. Empty when it would be longer than a program's argument can be.
std::string share_email(const SharedItem& item);
inline constexpr std::size_t kMaxShareEmail = 100 * 1024;

// `text` for a line of the sheet: at most `limit` characters, cut at a character's boundary with
// "…", and with line breaks and other controls shown as spaces.
std::string share_sheet_line(std::string_view text, std::size_t limit);

}  // namespace pelto
