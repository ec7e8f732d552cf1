/*
 * Keeps a count per event name and, while an event has an entry, runs a script in each open view
 * that hands its name and payload to the page's bridge object.
 */
#include "gtk/bridge/page_events.hpp"

#include <webkit2/webkit2.h>

#include "core/bridge/page_json.hpp"

namespace pelto {

void PageEvents::emit(std::string_view event, const nlohmann::json& payload) const {
  if (!has_listeners(event)) return;
  for (WebKitWebView* view : open_views_()) deliver(view, event, payload);
}

void PageEvents::deliver(WebKitWebView* view, std::string_view event, const nlohmann::json& payload) {
  // The && makes the script do nothing in a page without the bridge object.
  const std::string script = "window.__pelto_bridge && window.__pelto_bridge.deliver(" + page_json(event) +
                             "," + page_json(payload) + ");";
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

void PageEvents::unlisten(const std::string& event) {
  auto it = listeners_.find(event);
  // Two listens need two unlistens: the count goes 2, 1, 0, and at 0 the entry must go, because
  // has_listeners tests only whether the key is there.
  if (it != listeners_.end() && --it->second <= 0) listeners_.erase(it);
}

}  // namespace pelto
