#pragma once

#include "page_process/site_frame.hpp"

typedef struct _JSCValue JSCValue;

namespace pelto {

// The program's rules for an ability's arguments as functions of the frame's page world, for what
// the page must be told at once (a TypeError, canShare's answer): the same rules that judge the
// request again in the program. Each answers with site_ability_value or site_ability_refusal text.
// Returned with a reference of their own.
JSCValue* share_rule_function(const SiteFrame& frame);  // (converted share data as JSON text)
JSCValue* badge_rule_function(const SiteFrame& frame);  // (setAppBadge's number, or undefined)

}  // namespace pelto
