#include "page_process/abilities.hpp"

#include "page_process/app_badge.hpp"
#include "page_process/clipboard.hpp"
#include "page_process/share.hpp"

namespace pelto {

void install_site_abilities(const SiteFrame& frame, JSCValue* request) {
  install_share(frame, request);
  install_app_badge(frame, request);
  install_clipboard(frame, request);
}

bool receive_view_message(WebKitWebPage* page, WebKitUserMessage* message) {
  return receive_clipboard_message(page, message);
}

}  // namespace pelto
