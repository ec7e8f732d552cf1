/*
 * Wraps the program's verdicts on share data and badge numbers as script functions of one argument
 * that answer with text. Nothing is bound to either function, so there is no user data to free
 * with it.
 */
#include "page_process/page_rules.hpp"

#include <webkit2/webkit-web-extension.h>

#include <optional>

#include "core/bridge/web_share.hpp"
#include "core/view/unread_count.hpp"

namespace pelto {

JSCValue* share_rule_function(const SiteFrame& frame) {
  // A string returned to the engine is its own to free.
  return jsc_value_new_function(frame.context.get(), nullptr, G_CALLBACK(+[](const char* json) -> char* {
                                  // A null json is judged as empty text.
                                  return g_strdup(share_data_verdict(json ? json : "").c_str());
                                }),
                                nullptr, nullptr, G_TYPE_STRING, 1, G_TYPE_STRING);
}

JSCValue* badge_rule_function(const SiteFrame& frame) {
  return jsc_value_new_function(frame.context.get(), nullptr, G_CALLBACK(+[](JSCValue* contents) -> char* {
                                  std::optional<double> number;
                                  // Leaving number empty for undefined keeps setAppBadge() apart
                                  // from setAppBadge(0), which reaches the verdict as 0.0.
                                  if (!jsc_value_is_undefined(contents))
                                    number = jsc_value_to_double(contents);
                                  return g_strdup(app_badge_verdict(number).c_str());
                                }),
                                nullptr, nullptr, G_TYPE_STRING, 1, JSC_TYPE_VALUE);
}

}  // namespace pelto
