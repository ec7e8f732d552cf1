#pragma once

#include <functional>
#include <string>

#include "core/desktop/site_permissions.hpp"

namespace pelto {

class PageProcessChannel;

// navigator.clipboard.read() and readText() of the site's frames: the user is asked first (once,
// the answer is remembered), then the clipboard's text and picture are read for the page.
class ClipboardReads {
 public:
  // Whether `origin` may have `permission`: asked, or answered from what the user said before.
  using Ask = std::function<void(const std::string& origin, SitePermission permission,
                                 std::function<void(bool allowed)> answer)>;

  ClipboardReads(PageProcessChannel& channel, Ask ask);
  ClipboardReads(const ClipboardReads&) = delete;
  ClipboardReads& operator=(const ClipboardReads&) = delete;

 private:
  Ask ask_;
};

}  // namespace pelto
