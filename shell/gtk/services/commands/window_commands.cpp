/*
 * Answers a page's questions about windows and monitors and carries out its changes to a window.
 * Two tables, one of queries and one of actions, share a function signature and one way of being
 * run: the target window is found first, then the entry is called with it and the arguments. Small
 * helpers turn positions, sizes, rectangles and monitors into JSON of the same shape throughout.
 * Actions answer null.
 */
#include <optional>
#include <string>
#include <utility>

#include "core/bridge/command_args.hpp"
#include "gtk/application.hpp"
#include "gtk/bridge/bridge.hpp"
#include "gtk/services/commands/command_families.hpp"
#include "gtk/services/commands/command_table.hpp"
#include "gtk/window.hpp"

namespace pelto {
namespace {

using nlohmann::json;

// The 64-bit parameters hold both signed and unsigned 32-bit coordinates and sizes without
// narrowing.
json position_json(std::int64_t x, std::int64_t y) { return {{"x", x}, {"y", y}}; }
json size_json(std::int64_t width, std::int64_t height) { return {{"width", width}, {"height", height}}; }

// Gives the nested form {"position": {x, y}, "size": {width, height}}, used for a monitor's bounds
// and its work area alike.
json rect_json(const PhysicalRect& r) {
  return {{"position", position_json(r.x, r.y)}, {"size", size_json(r.width, r.height)}};
}

// Monitors in physical pixels, as every other geometry crossing the bridge.
json monitor_json(const std::optional<MonitorInfo>& monitor) {
  // No monitor is an answer rather than an error: the page gets null.
  if (!monitor) return nullptr;
  // The bounds lie at the top level of the object, as "position" and "size"; the work area goes
  // one level down under its own key.
  json result = rect_json(monitor->bounds);
  result["name"] = monitor->name;
  result["workArea"] = rect_json(monitor->work_area);
  result["scaleFactor"] = monitor->scale_factor;
  return result;
}

// Tests the monitors in the order the window lists them, so where two overlap, as mirrored ones
// do, the first one wins.
json monitor_from_point(const Window& window, std::int64_t x, std::int64_t y) {
  for (const auto& monitor : window.monitors()) {
    const PhysicalRect& r = monitor.bounds;
    // The right and bottom edges are exclusive: a monitor at x 0 with width 1920 holds 0 to 1919,
    // and 1920 belongs to a neighbour starting there. Adding in 64 bits keeps the sum from
    // overflowing near the ends of the 32-bit range.
    if (x >= r.x && x < r.x + std::int64_t{r.width} && y >= r.y && y < r.y + std::int64_t{r.height})
      return monitor_json(monitor);
  }
  // The point lies on no monitor, for instance in a gap between monitors of different heights.
  return nullptr;
}

using WindowCommand = json (*)(App& app, Window& window, const CommandArgs& args);

// Read-only questions about a window.
const std::pair<const char*, WindowCommand> queries[] = {
    {"available_monitors",
     [](App&, Window& w, const CommandArgs&) {
       // Made as an array explicitly, so that an empty list reaches the page as [] and not as
       // null.
       json monitors = json::array();
       for (const auto& monitor : w.monitors()) monitors.push_back(monitor_json(monitor));
       return monitors;
     }},
    {"current_monitor",
     [](App&, Window& w, const CommandArgs&) { return monitor_json(w.current_monitor()); }},
    {"cursor_position",
     [](App&, Window& w, const CommandArgs&) {
       const auto p = w.cursor_position();
       return position_json(p.x, p.y);
     }},
    {"get_all_windows",
     [](App& app, Window&, const CommandArgs&) {
       // Lists every window of the application; the targeted window plays no part.
       json labels = json::array();
       for (const auto& window : app.windows()) labels.push_back(window->label());
       return labels;
     }},
    {"inner_position",
     [](App&, Window& w, const CommandArgs&) {
       const auto p = w.inner_position();
       return position_json(p.x, p.y);
     }},
    {"inner_size",
     [](App&, Window& w, const CommandArgs&) {
       const auto s = w.inner_size();
       return size_json(s.width, s.height);
     }},
    {"is_always_on_top",
     [](App&, Window& w, const CommandArgs&) -> json { return w.is_always_on_top(); }},
    {"is_closable",
     [](App&, Window& w, const CommandArgs&) -> json { return w.is_closable(); }},
    {"is_decorated",
     [](App&, Window& w, const CommandArgs&) -> json { return w.is_decorated(); }},
    {"is_enabled",
     [](App&, Window& w, const CommandArgs&) -> json { return w.is_enabled(); }},
    {"is_focused", [](App&, Window& w, const CommandArgs&) -> json { return w.is_focused(); }},
    {"is_fullscreen", [](App&, Window& w, const CommandArgs&) -> json { return w.is_fullscreen(); }},
    {"is_maximizable", [](App&, Window& w, const CommandArgs&) -> json { return w.is_maximizable(); }},
    {"is_maximized", [](App&, Window& w, const CommandArgs&) -> json { return w.is_maximized(); }},
    {"is_minimizable",
     [](App&, Window& w, const CommandArgs&) -> json { return w.description().minimizable; }},
    {"is_minimized", [](App&, Window& w, const CommandArgs&) -> json { return w.is_minimized(); }},
    {"is_resizable",
     [](App&, Window& w, const CommandArgs&) -> json { return w.is_resizable(); }},
    {"is_visible", [](App&, Window& w, const CommandArgs&) -> json { return w.is_visible(); }},
    {"monitor_from_point",
     [](App&, Window& w, const CommandArgs& args) {
       // The coordinates are signed, since a monitor left of or above the origin has negative
       // ones.
       return monitor_from_point(w, args.signed32("x"), args.signed32("y"));
     }},
    {"outer_position",
     [](App&, Window& w, const CommandArgs&) {
       const auto p = w.outer_position();
       return position_json(p.x, p.y);
     }},
    {"outer_size",
     [](App&, Window& w, const CommandArgs&) {
       const auto s = w.outer_size();
       return size_json(s.width, s.height);
     }},
    {"primary_monitor",
     [](App&, Window& w, const CommandArgs&) { return monitor_json(w.primary_monitor()); }},
    {"scale_factor", [](App&, Window& w, const CommandArgs&) -> json { return w.scale_factor(); }},
    {"theme", [](App&, Window& w, const CommandArgs&) -> json { return w.theme(); }},
    {"title", [](App&, Window& w, const CommandArgs&) -> json { return w.title(); }},
};

// Commands that change a window. The program's permission set grants none of them but the
// title bar's own maximize toggle.
const std::pair<const char*, WindowCommand> actions[] = {
    {"internal_toggle_maximize",
     [](App&, Window& w, const CommandArgs&) -> json {
       // A window that may not be maximized is left as it is, and the call still succeeds with
       // null. The plain "maximize" entry makes no such check here.
       if (!w.is_maximizable()) return nullptr;
       // The window's present state picks the direction, so two calls in a row bring it back once
       // the first has taken effect.
       if (w.is_maximized()) {
         w.unmaximize();
       } else {
         w.maximize();
       }
       return nullptr;
     }},
    {"close",
     [](App&, Window& w, const CommandArgs&) -> json {
       w.close();
       return nullptr;
     }},
    {"hide",
     [](App&, Window& w, const CommandArgs&) -> json {
       w.hide();
       return nullptr;
     }},
    {"show",
     [](App&, Window& w, const CommandArgs&) -> json {
       w.show();
       return nullptr;
     }},
    {"set_focus",
     [](App&, Window& w, const CommandArgs&) -> json {
       w.set_focus();
       return nullptr;
     }},
    {"center",
     [](App&, Window& w, const CommandArgs&) -> json {
       w.center();
       return nullptr;
     }},
    {"maximize",
     [](App&, Window& w, const CommandArgs&) -> json {
       w.maximize();
       return nullptr;
     }},
    {"unmaximize",
     [](App&, Window& w, const CommandArgs&) -> json {
       w.unmaximize();
       return nullptr;
     }},
    {"minimize",
     [](App&, Window& w, const CommandArgs&) -> json {
       w.minimize();
       return nullptr;
     }},
    {"unminimize",
     [](App&, Window& w, const CommandArgs&) -> json {
       w.unminimize();
       return nullptr;
     }},
    {"set_size",
     [](App&, Window& w, const CommandArgs& args) -> json {
       // Width and height are read as unsigned and go to the window in that order.
       w.set_size({args.unsigned32("width"), args.unsigned32("height")});
       return nullptr;
     }},
    {"set_position",
     [](App&, Window& w, const CommandArgs& args) -> json {
       // Signed, unlike a size: a window may stand left of or above the origin.
       w.set_position({args.signed32("x"), args.signed32("y")});
       return nullptr;
     }},
    {"set_fullscreen",
     [](App&, Window& w, const CommandArgs& args) -> json {
       w.set_fullscreen(args.boolean("fullscreen"));
       return nullptr;
     }},
    {"set_title",
     [](App&, Window& w, const CommandArgs& args) -> json {
       w.set_title(args.string("title"));
       return nullptr;
     }},
    {"set_resizable",
     [](App&, Window& w, const CommandArgs& args) -> json {
       w.set_resizable(args.boolean("resizable"));
       return nullptr;
     }},
    {"set_always_on_top",
     [](App&, Window& w, const CommandArgs& args) -> json {
       // The argument's key is in camel case although the command's name is in snake case; a page
       // has to send "alwaysOnTop".
       w.set_always_on_top(args.boolean("alwaysOnTop"));
       return nullptr;
     }},
};

// The window named by the optional "label" argument, else the caller's own.
Window& target_window(App& app, const CommandArgs& args, const Caller& caller) {
  // An explicit label lets one window's page address another window.
  const std::string label = args.optional_string("label").value_or(caller.window);
  Window* window = app.window(label);
  // fail must throw here, or the line below would dereference null.
  if (!window) args.fail("there is no window labelled \"" + label + "\"");
  return *window;
}

}  // namespace

void register_window_commands(App& app) {
  // Holds the application by reference, so the application has to outlive the commands registered
  // with it. The lookup comes before the command, so an unknown label fails even the entries that
  // ignore their window.
  const auto on_target = [&app](WindowCommand run, const CommandArgs& args, const Caller& caller) {
    return run(app, target_window(app, args, caller), args);
  };
  // Both tables go under the same "window" family, so a name may stand in only one of them.
  add_command_table(app.commands(), "window", queries, on_target);
  add_command_table(app.commands(), "window", actions, on_target);
}

}  // namespace pelto
