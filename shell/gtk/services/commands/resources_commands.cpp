/*
 * Lets a page drop a resource it made, by the id in "rid". The handler shares ownership of the
 * table, and an unknown id still resolves.
 */
#include "core/bridge/command_args.hpp"
#include "gtk/application.hpp"
#include "gtk/bridge/bridge.hpp"
#include "gtk/services/commands/command_families.hpp"
#include "gtk/services/commands/resource_table.hpp"

namespace pelto {

void register_resources_commands(App& app, std::shared_ptr<ResourceTable> resources) {
  app.commands().add("resources.close", [resources](const nlohmann::json& args, const Caller&, Reply& reply) {
    resources->close(CommandArgs("resources.close", args).unsigned32("rid"));
    reply.resolve();
  });
}

}  // namespace pelto
