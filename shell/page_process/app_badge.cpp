/*
 * Runs the badge script in a frame with the request function and the badge rule, dropping its own
 * rule reference afterwards.
 */
#include "page_process/app_badge.hpp"

#include <glib-object.h>

#include "page_process/page_rules.hpp"
#include "page_process/view_requests.hpp"
#include "pelto_page_process_embedded.hpp"

namespace pelto {

void install_app_badge(const SiteFrame& frame, JSCValue* request) {
  JSCValue* rule = badge_rule_function(frame);
  run_ability_script(frame, page_scripts::app_badge(), request, rule);
  g_object_unref(rule);
}

}  // namespace pelto
