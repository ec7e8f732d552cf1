#pragma once

#include <string_view>

namespace pelto {

// Who asks for a navigation.
enum class NavigationSource {
  program,  // the program's own load of an address (the start address)
  history,  // back, forward or reload: a page the window showed before
  page,     // a document of the window: a link, a script, a form, a redirect, a frame
};

// Whether the window may go to `target`. The command scheme is never a document; the file scheme
// is refused everywhere; the local origin (of `local_scheme`) holds the program's rights, so only
// the program itself, the history, or a page already on the local origin may go there.
// `initiator` is the URL of the window's main document when a page asks (a remote page's frames
// ask on its behalf).
bool navigation_allowed(std::string_view target, NavigationSource source, std::string_view initiator,
                        std::string_view local_scheme);

}  // namespace pelto
