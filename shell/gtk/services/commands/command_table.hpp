#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "core/bridge/command_args.hpp"
#include "core/permissions.hpp"
#include "gtk/bridge/bridge.hpp"

namespace pelto {

// Adds every {name, command} of `table` to `registry` as "<family>.<name>". `call(command, args,
// caller)` runs one entry; what it returns answers the page.
template <typename Table, typename Call>
void add_command_table(CommandRegistry& registry, std::string_view family, const Table& table, Call call) {
  for (const auto& [name, command] : table) {
    std::string id = std::string(family) + "." + name;
    registry.add(id,
                 [id, run = command, call](const nlohmann::json& args, const Caller& caller, Reply& reply) {
                   reply.resolve(call(run, CommandArgs(id, args), caller));
                 });
  }
}

}  // namespace pelto
