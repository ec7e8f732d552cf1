#pragma once

#include "page_process/site_frame.hpp"

typedef struct _JSCValue JSCValue;

namespace pelto {

// navigator.share and navigator.canShare: the program shows its share sheet for the page.
void install_share(const SiteFrame& frame, JSCValue* request);

}  // namespace pelto
