#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/view/origin_bar.hpp"

namespace pelto {

// At most this many popups are open at once; a page asking for more is refused, as a blocked
// popup is in a browser.
inline constexpr std::size_t kMaxOpenPopups = 5;

// Decides whether a page's window.open gets a window: one popup for each thing the user did in a
// view (a click, a key), so that one click cannot open hundreds, and never more than
// kMaxOpenPopups open at once.
class PopupBudget {
 public:
  // The user pressed a button or a key in one of the views.
  void user_acted() { unspent_ = true; }
  // A page asks for a popup while `open` popups are open. true spends the user's act on it.
  bool allow(std::size_t open);

 private:
  bool unspent_ = false;
};

// Whether a popup goes once a download of its own starts: one that has shown no page yet (its
// empty first document, "about:blank", is none) was opened for the download alone, and would
// stay an empty window over the main window, holding a place among the popups, as a browser's
// empty tab does not. `shown` is the last page it showed, "" for none. The download goes on.
bool popup_closes_for_download(std::string_view shown);

// The title of a popup's window: where its page comes from, then the page's own title ("host —
// title"), so that no page can pass its popup off as the program's own window. A host with more
// than its registrable domain is named by that domain first, then whole ("evil.example
// (m.site.example.evil.example) — title"): a window manager cuts a long title at its end, and the
// start of a host is what a look-alike fills. A page of no host ("about:blank") is named by its
// scheme.
std::string popup_title(std::string_view uri, std::string_view page_title, const BaseDomainOf& base_domain);

}  // namespace pelto
