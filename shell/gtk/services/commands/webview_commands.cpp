/*
 * Answers a page's commands about web views. Each call first finds its target window, by the
 * "label" argument or else by the caller, and then runs the matching table entry on that window's
 * view. Results go back as JSON, with null for a command that has nothing to tell.
 */
#include <string>
#include <utility>

#include "core/bridge/command_args.hpp"
#include "gtk/application.hpp"
#include "gtk/bridge/bridge.hpp"
#include "gtk/services/commands/command_families.hpp"
#include "gtk/services/commands/command_table.hpp"
#include "gtk/view/web_view.hpp"
#include "gtk/window.hpp"

namespace pelto {
namespace {

using nlohmann::json;

// Every window holds one web view, labelled as its window.
Window& target_webview(App& app, const CommandArgs& args, const Caller& caller) {
  // Without a "label" the call is about the web view it came from.
  const std::string label = args.optional_string("label").value_or(caller.webview);
  Window* window = app.window(label);
  // The dereference below relies on fail not returning when no window has this label.
  if (!window) args.fail("there is no web view labelled \"" + label + "\"");
  return *window;
}

using WebviewCommand = json (*)(App& app, Window& window, const CommandArgs& args);

const std::pair<const char*, WebviewCommand> webview_commands[] = {
    {"get_all_webviews",
     [](App& app, Window&, const CommandArgs&) {
       json views = json::array();
       // Both fields carry the same label, because a window and its one view share it.
       for (const auto& window : app.windows())
         views.push_back({{"label", window->label()}, {"windowLabel", window->label()}});
       return views;
     }},
    // Where the web view sits in its window's client area.
    {"webview_position",
     [](App&, Window& w, const CommandArgs&) -> json {
       const auto p = w.view().position();
       return {{"x", p.x}, {"y", p.y}};
     }},
    {"webview_size",
     [](App&, Window& w, const CommandArgs&) -> json {
       const auto s = w.view().size();
       return {{"width", s.width}, {"height", s.height}};
     }},
    // Developer tools exist only where the view's settings enable them; the program never does.
    {"internal_toggle_devtools",
     [](App&, Window& w, const CommandArgs&) -> json {
       w.view().toggle_developer_tools();
       return nullptr;
     }},
};

}  // namespace

void register_webview_commands(App& app) {
  add_command_table(app.commands(), "webview", webview_commands,
                    [&app](WebviewCommand run, const CommandArgs& args, const Caller& caller) {
                      // The target is looked up before the command runs, so an unknown label fails
                      // even get_all_webviews, which ignores the window it is given.
                      return run(app, target_webview(app, args, caller), args);
                    });
}

}  // namespace pelto
