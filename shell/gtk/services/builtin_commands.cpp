#include "gtk/services/builtin_commands.hpp"

#include "gtk/application.hpp"
#include "gtk/services/commands/command_families.hpp"
#include "gtk/services/commands/resource_table.hpp"

namespace pelto {

void BuiltinCommands::initialize(App& app) {
  // Images and menus that pages make, shared by the families that make, read and close them.
  auto resources = std::make_shared<ResourceTable>();
  register_path_commands(app);
  register_event_commands(app);
  register_window_commands(app);
  register_webview_commands(app);
  register_app_commands(app);
  register_resources_commands(app, resources);
  register_image_commands(app, resources);
  register_menu_commands(app, resources);
  // No tray family: a tray command that passes the permission set finds no handler.
}

}  // namespace pelto
