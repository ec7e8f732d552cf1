#pragma once

#include <string_view>

#include "page_process/site_frame.hpp"

typedef struct _JSCValue JSCValue;

namespace pelto {

// The script function `request(name, args) → Promise` of `frame`: it sends the program's view the
// message `name` with the frame's origin and `args` as JSON text, and settles with the answer. A
// view that answers nothing (it went, or the message has no handler) rejects it as not allowed.
// Returned with a reference of its own.
JSCValue* view_request_function(const SiteFrame& frame);

// Runs `script`, a function expression `(request, helper) => …`, in the frame's page world, with
// `request` and `helper`, a function of the ability's own (the rule for its arguments, say).
void run_ability_script(const SiteFrame& frame, std::string_view script, JSCValue* request, JSCValue* helper);

}  // namespace pelto
