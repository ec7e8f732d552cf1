#pragma once

#include "page_process/site_frame.hpp"

typedef struct _JSCValue JSCValue;
typedef struct _WebKitUserMessage WebKitUserMessage;

namespace pelto {

// What the site's frames get beyond the web's defaults, each from a file of its own: installed in a
// frame of the site when its document clears its window, handed `request` to ask the program.
void install_site_abilities(const SiteFrame& frame, JSCValue* request);

// A message the program sent to `page`, given to the ability it is for; false when none takes it.
bool receive_view_message(WebKitWebPage* page, WebKitUserMessage* message);

}  // namespace pelto
