#pragma once

#include <memory>

namespace pelto {

class App;
class ResourceTable;

// Each adds one family of the shell's own commands, "<family>.<command>", to the application's
// command registry.
void register_path_commands(App& app);
void register_event_commands(App& app);
void register_window_commands(App& app);
void register_webview_commands(App& app);
void register_app_commands(App& app);
void register_resources_commands(App& app, std::shared_ptr<ResourceTable> resources);
void register_image_commands(App& app, std::shared_ptr<ResourceTable> resources);
void register_menu_commands(App& app, std::shared_ptr<ResourceTable> resources);

}  // namespace pelto
