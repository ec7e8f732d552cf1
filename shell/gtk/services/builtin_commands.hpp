#pragma once

#include "gtk/service.hpp"

namespace pelto {

// The shell's own command families (paths, events, windows, views, the app, images, menus): what a
// page may ask of the program through the bridge, each call judged by the permission set.
class BuiltinCommands : public Service {
 public:
  std::string_view name() const override { return "builtin-commands"; }
  void initialize(App& app) override;
};

}  // namespace pelto
