/*
 * Installs nothing in a site's frame and claims no view message.
 */
#include "page_process/abilities.hpp"

namespace pelto {

void install_site_abilities(const SiteFrame&, JSCValue*) {}

bool receive_view_message(WebKitWebPage*, WebKitUserMessage*) { return false; }

}  // namespace pelto
