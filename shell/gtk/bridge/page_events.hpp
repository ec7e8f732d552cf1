#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

typedef struct _WebKitWebView WebKitWebView;

namespace pelto {

// Events sent from native code into the pages of the open windows. Pages ask for events through
// the bridge; only events some page listens for are sent, so a burst of events nobody listens for
// costs no page work.
class PageEvents {
 public:
  // The views of the open windows, as they are when an event is sent.
  using OpenViews = std::function<std::vector<WebKitWebView*>()>;

  explicit PageEvents(OpenViews open_views) : open_views_(std::move(open_views)) {}

  // Sends an event to every page that listens for it.
  void emit(std::string_view event, const nlohmann::json& payload) const;
  // Sends an event into one view's page only.
  static void deliver(WebKitWebView* view, std::string_view event, const nlohmann::json& payload);

  void listen(std::string event) { ++listeners_[std::move(event)]; }
  void unlisten(const std::string& event);
  // Whether some page would receive `event`.
  bool has_listeners(std::string_view event) const { return listeners_.contains(event); }

 private:
  OpenViews open_views_;
  std::map<std::string, int, std::less<>> listeners_;
};

}  // namespace pelto
