/*
 * Runs the share script in a frame with the request function and the share rule, dropping its own
 * rule reference afterwards.
 */
#include "page_process/share.hpp"

#include <glib-object.h>

#include "page_process/page_rules.hpp"
#include "page_process/view_requests.hpp"
#include "pelto_page_process_embedded.hpp"

namespace pelto {

void install_share(const SiteFrame& frame, JSCValue* request) {
  JSCValue* rule = share_rule_function(frame);
  run_ability_script(frame, page_scripts::share(), request, rule);
  g_object_unref(rule);
}

}  // namespace pelto
