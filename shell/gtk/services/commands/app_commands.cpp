/*
 * Answers a page's questions about the application's identity. The identifier, name and version
 * are read from the application's context at each call, while the shell's own version is a
 * constant that needs no context.
 */
#include "core/version.hpp"
#include "gtk/application.hpp"
#include "gtk/bridge/bridge.hpp"
#include "gtk/services/commands/command_families.hpp"

namespace pelto {

void register_app_commands(App& app) {
  const Context& context = app.context();
  auto& commands = app.commands();
  // The context is captured by reference, so it has to live as long as the registered command.
  commands.add("app.identifier", [&context](const nlohmann::json&, const Caller&, Reply& reply) {
    reply.resolve(context.config.identifier);
  });
  commands.add("app.name", [&context](const nlohmann::json&, const Caller&, Reply& reply) {
    reply.resolve(context.package.name);
  });
  commands.add("app.version", [&context](const nlohmann::json&, const Caller&, Reply& reply) {
    reply.resolve(context.package.version.to_string());
  });
  commands.add("app.pelto_version", [](const nlohmann::json&, const Caller&, Reply& reply) {
    reply.resolve(std::string(shell_version));
  });
}

}  // namespace pelto
