/*
 * Answers path questions a page asks, each by one entry of a table that pairs a command name with
 * a plain function. An entry reads its arguments, hands them to the shared path rules and returns
 * the result as JSON. Resolving is the part that also needs outside state: the current working
 * directory, or the application's user folders and identifier.
 */
#include <glib.h>

#include <string>
#include <utility>

#include "core/bridge/command_args.hpp"
#include "core/error.hpp"
#include "core/path_rules.hpp"
#include "gtk/application.hpp"
#include "gtk/base/glib_ptr.hpp"
#include "gtk/bridge/bridge.hpp"
#include "gtk/services/commands/command_families.hpp"
#include "gtk/services/commands/command_table.hpp"

namespace pelto {
namespace {

using PathCommand = nlohmann::json (*)(const App& app, const CommandArgs& args);

// The entries capture nothing, since only such lambdas convert to the plain function pointer
// PathCommand; what they need has to come in as a parameter.
const std::pair<const char*, PathCommand> path_commands[] = {
    {"basename",
     [](const App&, const CommandArgs& args) -> nlohmann::json {
       return paths::basename(args.string("path"), args.optional_string("ext").value_or(""));
     }},
    {"dirname",
     [](const App&, const CommandArgs& args) -> nlohmann::json {
       return paths::dirname(args.string("path"));
     }},
    {"extname",
     [](const App&, const CommandArgs& args) -> nlohmann::json {
       return paths::extname(args.string("path"));
     }},
    {"is_absolute",
     [](const App&, const CommandArgs& args) -> nlohmann::json {
       return paths::is_absolute(args.string("path"));
     }},
    {"join",
     [](const App&, const CommandArgs& args) -> nlohmann::json {
       return paths::join(args.strings("paths"));
     }},
    {"normalize",
     [](const App&, const CommandArgs& args) -> nlohmann::json {
       return paths::normalize(args.string("path"));
     }},
    {"resolve",
     [](const App&, const CommandArgs& args) -> nlohmann::json {
       // Read anew on each call, so a changed working directory counts. GLib allocates the string,
       // and the holder keeps it alive until resolve has returned.
       GCharPtr working_directory(g_get_current_dir());
       return paths::resolve(args.strings("paths"), working_directory.get());
     }},
    {"resolve_directory",
     [](const App& app, const CommandArgs& args) -> nlohmann::json {
       const std::string directory = args.string("directory");
       const std::string path = args.optional_string("path").value_or("");
       try {
         return paths::resolve_in_directory(directory, path, app.user_folders(), app.context().config.identifier);
       } catch (const Error& e) {
         // An Error from the path rules becomes a failure of this call's arguments, with its text
         // kept. Nothing is returned after it, so fail must leave by throwing.
         args.fail(e.what());
       }
     }},
};

}  // namespace

void register_path_commands(App& app) {
  add_command_table(
      app.commands(), "path", path_commands,
      [&app](PathCommand run, const CommandArgs& args, const Caller&) { return run(app, args); });
}

}  // namespace pelto
