#pragma once

#include <string_view>

namespace pelto {

class App;

// A unit of platform behaviour registered with the application: page scripts, commands, exit work.
class Service {
 public:
  virtual ~Service() = default;
  virtual std::string_view name() const = 0;
  // Called once while the application is built, before the event loop starts.
  virtual void initialize(App& app) { (void)app; }
  // Script run in every document of every web view, before the page's own scripts.
  virtual std::string_view page_script() const { return {}; }
  // Called once as the application exits, before the event loop ends.
  virtual void on_exit(App& app) { (void)app; }
};

}  // namespace pelto
