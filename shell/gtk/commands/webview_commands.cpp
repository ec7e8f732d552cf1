/*
 * Implements the web view commands as a table of plain functions. For each call the registered
 * adapter first finds the target window, then runs the table entry on it, and the JSON returned is
 * the command's result.
 */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <utility>

#include "gtk/application.hpp"
#include "gtk/bridge.hpp"
#include "core/command_args.hpp"
#include "gtk/commands/command_families.hpp"
#include "gtk/commands/command_table.hpp"
#include "gtk/window.hpp"

namespace pelto {
namespace {

using nlohmann::json;

// Every window holds one web view, labelled as its window.
Window& target_webview(App& app, const CommandArgs& args, const Caller& caller) {
  // Without a label, the command applies to the web view that made the call.
  const std::string label = args.optional_string("label").value_or(caller.webview);
  Window* window = app.window(label);
  // fail throws and does not return, so the dereference below never sees null.
  if (!window) args.fail("there is no web view labelled \"" + label + "\"");
  return *window;
}

using WebviewCommand = json (*)(App& app, Window& window, const CommandArgs& args);

const std::pair<const char*, WebviewCommand> webview_commands[] = {
    {"get_all_webviews",
     [](App& app, Window&, const CommandArgs&) {
       json views = json::array();
       for (const auto& window : app.windows())
         views.push_back({{"label", window->label()}, {"windowLabel", window->label()}});
       return views;
     }},
    // Where the web view sits in its window's client area.
    {"webview_position",
     [](App&, Window& w, const CommandArgs&) -> json {
       int x = 0, y = 0;
       // When the widgets cannot be related, for example before they are realized, GTK stores
       // nothing and the position stays 0, 0.
       gtk_widget_translate_coordinates(GTK_WIDGET(w.web_view()), GTK_WIDGET(w.gtk_window()), 0, 0, &x, &y);
       // GTK measures in logical pixels and the page gets device pixels: an offset of 0, 40 at
       // scale 2 is reported as 0, 80.
       const int s = w.scale_factor();
       return {{"x", x * s}, {"y", y * s}};
     }},
    {"webview_size",
     [](App&, Window& w, const CommandArgs&) -> json {
       GtkAllocation allocation;
       gtk_widget_get_allocation(GTK_WIDGET(w.web_view()), &allocation);
       const int s = w.scale_factor();
       return {{"width", allocation.width * s}, {"height", allocation.height * s}};
     }},
    // Developer tools exist only where the view's settings enable them; the program never does.
    {"internal_toggle_devtools",
     [](App&, Window& w, const CommandArgs&) -> json {
       WebKitWebView* view = w.web_view();
       if (!webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(view))) return nullptr;
       WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
       // An inspector in a window of its own is not attached but does have a web view, so both are
       // tested to tell whether it is open.
       if (webkit_web_inspector_is_attached(inspector) || webkit_web_inspector_get_web_view(inspector)) {
         webkit_web_inspector_close(inspector);
       } else {
         webkit_web_inspector_show(inspector);
       }
       return nullptr;
     }},
};

}  // namespace

void register_webview_commands(App& app) {
  add_command_table(app.commands(), "webview", webview_commands,
                    [&app](WebviewCommand run, const CommandArgs& args, const Caller& caller) {
                      // The target is resolved even for get_all_webviews, which ignores it, so an
                      // unknown label makes that call fail too.
                      return run(app, target_webview(app, args, caller), args);
                    });
}

}  // namespace pelto
