#pragma once

#include <string>
#include <vector>

#include "core/window_description.hpp"

namespace pelto {

class App;
class Window;

// Collects what a window is built from: its description and the program's page scripts.
class WindowBuilder {
 public:
  // Throws pelto::Error when the description asks for something the shell cannot build.
  WindowBuilder(App& app, WindowDescription description);

  WindowBuilder& initialization_script(std::string script);
  // Creates the window and its web view and starts loading the start address. The window stays
  // hidden unless the description says visible.
  Window& build();

 private:
  App& app_;
  WindowDescription description_;
  std::vector<std::string> scripts_;
};

}  // namespace pelto
