#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace pelto {

class Window;

// Events sent from native code into the pages of the open windows. Pages ask for events through
// the bridge; only events some page listens for are sent, so a burst of events nobody listens for
// costs no page work.
class PageEvents {
 public:
  explicit PageEvents(const std::vector<std::unique_ptr<Window>>& windows) : windows_(windows) {}

  // Sends an event to every page that listens for it.
  void emit(std::string_view event, const nlohmann::json& payload) const;
  // Sends an event into one window's page only.
  static void deliver(Window& window, std::string_view event, const nlohmann::json& payload);

  void listen(std::string event) { ++listeners_[std::move(event)]; }
  void unlisten(const std::string& event);
  // Whether some page would receive `event`.
  bool has_listeners(std::string_view event) const { return listeners_.contains(event); }

 private:
  const std::vector<std::unique_ptr<Window>>& windows_;
  std::map<std::string, int, std::less<>> listeners_;
};

}  // namespace pelto
