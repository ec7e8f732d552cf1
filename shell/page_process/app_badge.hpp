#pragma once

#include "page_process/site_frame.hpp"

typedef struct _JSCValue JSCValue;

namespace pelto {

// navigator.setAppBadge and navigator.clearAppBadge: the program's launcher entry shows the badge.
void install_app_badge(const SiteFrame& frame, JSCValue* request);

}  // namespace pelto
