/*
 * Installs the permission check as the registry's judge and adds three commands that answer at
 * once with the program's version, name and identifier.
 */
#include "gtk/builtin_commands.hpp"

#include "gtk/application.hpp"
#include "gtk/bridge.hpp"

namespace pelto {

void register_builtin_commands(App& app) {
  auto& commands = app.commands();
  const Context& context = app.context();
  // The lambdas hold `context` by reference, so it must outlive every command call.
  commands.set_judge([&context](std::string_view command, const Caller& caller) {
    return context.permissions.check(command, caller);
  });
  commands.add("app.version", [&context](const nlohmann::json&, const Caller&, Reply& reply) {
    reply.resolve(context.package.version.to_string());
  });
  commands.add("app.name", [&context](const nlohmann::json&, const Caller&, Reply& reply) {
    reply.resolve(context.package.name);
  });
  commands.add("app.identifier", [&context](const nlohmann::json&, const Caller&, Reply& reply) {
    reply.resolve(context.config.identifier);
  });
}

}  // namespace pelto
