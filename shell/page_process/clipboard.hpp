#pragma once

#include "page_process/site_frame.hpp"

typedef struct _JSCValue JSCValue;
typedef struct _WebKitUserMessage WebKitUserMessage;

namespace pelto {

// The clipboard as the site's frames see it: a picture the program read for a paste about to
// happen shows in that paste event's clipboardData as a file, and navigator.clipboard.read() and
// readText() ask the program, which asks the user.
void install_clipboard(const SiteFrame& frame, JSCValue* request);

// "paste-picture" (the picture the next paste event shows, or none) and "paste-picture-done".
bool receive_clipboard_message(WebKitWebPage* page, WebKitUserMessage* message);

}  // namespace pelto
