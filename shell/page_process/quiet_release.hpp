#pragma once

typedef struct _WebKitWebExtension WebKitWebExtension;

namespace pelto {

// Gives back, every half minute, what the pages of this process let go, once each has been shown
// for a while, through the engine's own strict release (see core/quiet_release.hpp): the page the
// reader just left stays in the back-forward cache.
void start_quiet_release(WebKitWebExtension* extension);

}  // namespace pelto
