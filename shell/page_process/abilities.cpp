#include "page_process/abilities.hpp"

#include "page_process/app_badge.hpp"
#include "page_process/share.hpp"

namespace pelto {

void install_site_abilities(const SiteFrame& frame, JSCValue* request) {
  install_share(frame, request);
  install_app_badge(frame, request);
}

bool receive_view_message(WebKitWebPage*, WebKitUserMessage*) { return false; }

}  // namespace pelto
