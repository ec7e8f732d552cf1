#include <glib.h>

#include <algorithm>

#include "core/bridge/command_args.hpp"
#include "gtk/application.hpp"
#include "gtk/bridge/bridge.hpp"
#include "gtk/services/commands/command_families.hpp"

namespace pelto {
namespace {

using nlohmann::json;

// Names go into page script and service event names ("store://change"): keep them to a plain alphabet.
std::string event_name(const CommandArgs& args) {
  std::string name = args.string("event");
  const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return g_ascii_isalnum(c) || c == '-' || c == '/' || c == ':' || c == '_';
  });
  if (!plain) args.fail("an event name holds only letters, digits, \"-\", \"/\", \":\" and \"_\"");
  return name;
}

}  // namespace

void register_event_commands(App& app) {
  auto& commands = app.commands();
  commands.add("event.emit", [&app](const json& args, const Caller&, Reply& reply) {
    const CommandArgs a("event.emit", args);
    app.page_events().emit(event_name(a), a.value("payload"));
    reply.resolve();
  });
  // A target is a window label; none or "*" means every listener, as event.emit.
  commands.add("event.emit_to", [&app](const json& args, const Caller&, Reply& reply) {
    const CommandArgs a("event.emit_to", args);
    const std::string event = event_name(a);
    const std::string target = a.optional_string("target").value_or("*");
    if (target == "*") {
      app.page_events().emit(event, a.value("payload"));
    } else if (Window* window = app.window(target)) {
      PageEvents::deliver(window->web_view(), event, a.value("payload"));
    }
    reply.resolve();
  });
  commands.add("event.listen", [&app](const json& args, const Caller&, Reply& reply) {
    app.page_events().listen(event_name(CommandArgs("event.listen", args)));
    reply.resolve();
  });
  commands.add("event.unlisten", [&app](const json& args, const Caller&, Reply& reply) {
    app.page_events().unlisten(event_name(CommandArgs("event.unlisten", args)));
    reply.resolve();
  });
}

}  // namespace pelto
