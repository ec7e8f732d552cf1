/*
 * Lets pages build menus and items as entries of the shared resource table, then edit and read
 * them by resource id. A menu stores only the ids of its items, so one item may sit in several
 * menus, and a change to it shows in each of them. The commands are plain functions in a table,
 * and registration supplies the resources they work on. Commands that need a visible menu are
 * registered too, but only to refuse.
 */
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bridge/command_args.hpp"
#include "gtk/application.hpp"
#include "gtk/bridge/bridge.hpp"
#include "gtk/services/commands/command_families.hpp"
#include "gtk/services/commands/command_table.hpp"
#include "gtk/services/commands/resource_table.hpp"

namespace pelto {
namespace {

using nlohmann::json;

// Menus that pages build and read back. The program shows no menu, so nothing here reaches the
// screen.
struct MenuItem : Resource {
  static constexpr const char* kind = "menu item";
  // The name "get" searches by, separate from the resource id that the other commands take.
  // Nothing here keeps it unique.
  std::string id;
  std::string item_kind;  // "MenuItem", "Check" or "Separator"
  std::string text;
  std::string accelerator;
  bool enabled = true;
  bool checked = false;
};

struct Menu : Resource {
  static constexpr const char* kind = "menu";
  std::string id;
  // In menu order. The same id may appear more than once, and an id may stay here after its item
  // has left the table.
  std::vector<ResourceId> items;
};

json describe(ResourceId rid, const MenuItem& item) {
  json result = {{"rid", rid}, {"id", item.id}, {"kind", item.item_kind}};
  // A separator is described by its ids and kind alone, even if it was created with a text or an
  // enabled state.
  if (item.item_kind == "Separator") return result;
  result["text"] = item.text;
  result["enabled"] = item.enabled;
  if (item.item_kind == "Check") result["checked"] = item.checked;
  // Empty stands for no accelerator, so the field is left out.
  if (!item.accelerator.empty()) result["accelerator"] = item.accelerator;
  return result;
}

void require_check(const CommandArgs& args, std::string_view item_kind) {
  if (item_kind != "Check") args.fail("only a \"Check\" item is checked or not");
}

// Files a new menu or item under the id the page chose, else under its resource id.
template <typename T>
json add_named(ResourceTable& resources, std::shared_ptr<T> made, const std::optional<std::string>& id) {
  // The entry is added first because its resource id may serve as its name: an item filed as 7
  // without a chosen id is named "7". The pointer is copied, not moved, into the table so that the
  // name can still be written afterwards.
  const ResourceId rid = resources.add(made);
  made->id = id.value_or(std::to_string(rid));
  return {{"rid", rid}, {"id", made->id}};
}

json create(ResourceTable& resources, const CommandArgs& args) {
  const std::string kind = args.string("kind");
  const auto id = args.optional_string("id");
  // A menu starts empty and takes only its id from the arguments. Items come later through append,
  // prepend or insert.
  if (kind == "Menu") return add_named(resources, std::make_shared<Menu>(), id);
  if (kind != "MenuItem" && kind != "Check" && kind != "Separator")
    args.fail("\"kind\" must be \"Menu\", \"MenuItem\", \"Check\" or \"Separator\"");
  auto item = std::make_shared<MenuItem>();
  item->item_kind = kind;
  item->text = args.optional_string("text").value_or("");
  item->accelerator = args.optional_string("accelerator").value_or("");
  if (args.has("enabled")) item->enabled = args.boolean("enabled");
  // Giving "checked" for another kind is refused, even when it is false, and this happens before
  // the item enters the table.
  if (args.has("checked")) {
    require_check(args, kind);
    item->checked = args.boolean("checked");
  }
  return add_named(resources, std::move(item), id);
}

// The items an "items" argument names, each checked before a menu changes.
std::vector<ResourceId> item_ids(const ResourceTable& resources, const CommandArgs& args) {
  const json& value = args.value("items");
  if (!value.is_array()) args.fail("\"items\" must be an array of menu item ids");
  std::vector<ResourceId> ids;
  for (const auto& entry : value) {
    // The order of the tests matters: the number is read only once it is known to be unsigned, and
    // its range is checked before the cast. With 32-bit ids, 4294967301 would otherwise wrap to 5
    // and could name a different item.
    if (!entry.is_number_unsigned() || entry.get<std::uint64_t>() > std::numeric_limits<ResourceId>::max() ||
        !resources.find<MenuItem>(static_cast<ResourceId>(entry.get<std::uint64_t>())))
      args.fail("\"items\" must be an array of menu item ids; " + entry.dump() + " is none");
    ids.push_back(static_cast<ResourceId>(entry.get<std::uint64_t>()));
  }
  // Order and repeats are kept as the page gave them.
  return ids;
}

using MenuCommand = json (*)(ResourceTable& resources, const CommandArgs& args);

// These lambdas capture nothing, so they convert to plain function pointers and get the resource
// table as a parameter. A command with nothing to report returns null.
const std::pair<const char*, MenuCommand> menu_commands[] = {
    {"new", create},
    {"append",
     [](ResourceTable& r, const CommandArgs& a) -> json {
       auto ids = item_ids(r, a);
       auto& menu = resource_arg<Menu>(r, a);
       menu.items.insert(menu.items.end(), ids.begin(), ids.end());
       return nullptr;
     }},
    {"prepend",
     [](ResourceTable& r, const CommandArgs& a) -> json {
       auto ids = item_ids(r, a);
       auto& menu = resource_arg<Menu>(r, a);
       // The new items go in as one block and keep their order: prepending 3, 4 to a menu of 1, 2
       // gives 3, 4, 1, 2.
       menu.items.insert(menu.items.begin(), ids.begin(), ids.end());
       return nullptr;
     }},
    {"insert",
     [](ResourceTable& r, const CommandArgs& a) -> json {
       auto ids = item_ids(r, a);
       auto& menu = resource_arg<Menu>(r, a);
       // The menu's size is itself a valid position and means the end. Inserting 8, 9 at position
       // 1 of 5, 6 gives 5, 8, 9, 6.
       const auto at = a.integer("position", 0, static_cast<std::int64_t>(menu.items.size()));
       menu.items.insert(menu.items.begin() + at, ids.begin(), ids.end());
       return nullptr;
     }},
    {"remove",
     [](ResourceTable& r, const CommandArgs& a) -> json {
       auto& menu = resource_arg<Menu>(r, a);
       const ResourceId item = a.unsigned32("item");
       // Only the first occurrence is taken out, so an item added twice remains once. The item
       // stays in the resource table, and the answer tells whether the menu held it.
       auto it = std::find(menu.items.begin(), menu.items.end(), item);
       if (it == menu.items.end()) return false;
       menu.items.erase(it);
       return true;
     }},
    {"remove_at",
     [](ResourceTable& r, const CommandArgs& a) -> json {
       auto& menu = resource_arg<Menu>(r, a);
       const auto at = a.integer("position", 0, std::numeric_limits<std::int32_t>::max());
       // Unlike insert, a position past the last item is no error: it answers null and changes
       // nothing.
       if (static_cast<std::size_t>(at) >= menu.items.size()) return nullptr;
       // Read before the erase, which moves the following ids down into this place.
       const ResourceId removed = menu.items[static_cast<std::size_t>(at)];
       menu.items.erase(menu.items.begin() + at);
       return removed;
     }},
    {"items",
     [](ResourceTable& r, const CommandArgs& a) -> json {
       json items = json::array();
       // Ids whose item is no longer in the table are passed over, so the page gets descriptions
       // of existing items only.
       for (ResourceId id : resource_arg<Menu>(r, a).items)
         if (const auto* item = r.find<MenuItem>(id)) items.push_back(describe(id, *item));
       return items;
     }},
    {"get",
     [](ResourceTable& r, const CommandArgs& a) -> json {
       const std::string wanted = a.string("id");
       // The first match in menu order wins, and no match answers null.
       for (ResourceId id : resource_arg<Menu>(r, a).items)
         if (const auto* item = r.find<MenuItem>(id); item && item->id == wanted) return describe(id, *item);
       return nullptr;
     }},
    {"text",
     [](ResourceTable& r, const CommandArgs& a) -> json { return resource_arg<MenuItem>(r, a).text; }},
    {"set_text",
     [](ResourceTable& r, const CommandArgs& a) -> json {
       resource_arg<MenuItem>(r, a).text = a.string("text");
       return nullptr;
     }},
    {"is_enabled",
     [](ResourceTable& r, const CommandArgs& a) -> json { return resource_arg<MenuItem>(r, a).enabled; }},
    {"set_enabled",
     [](ResourceTable& r, const CommandArgs& a) -> json {
       resource_arg<MenuItem>(r, a).enabled = a.boolean("enabled");
       return nullptr;
     }},
    {"is_checked",
     [](ResourceTable& r, const CommandArgs& a) -> json {
       const auto& item = resource_arg<MenuItem>(r, a);
       // Asking a plain item or a separator is an error rather than a false, so a page can tell
       // "unchecked" from "cannot be checked".
       require_check(a, item.item_kind);
       return item.checked;
     }},
    {"set_checked",
     [](ResourceTable& r, const CommandArgs& a) -> json {
       auto& item = resource_arg<MenuItem>(r, a);
       require_check(a, item.item_kind);
       item.checked = a.boolean("checked");
       return nullptr;
     }},
    {"set_accelerator",
     [](ResourceTable& r, const CommandArgs& a) -> json {
       // Leaving the argument out clears the accelerator, after which descriptions omit it.
       resource_arg<MenuItem>(r, a).accelerator = a.optional_string("accelerator").value_or("");
       return nullptr;
     }},
};

// Each of these would put a menu or an icon on the screen, which this application never does.
constexpr const char* on_screen_only[] = {
    "create_default",     "popup",
    "set_as_app_menu",    "set_as_help_menu_for_nsapp",
    "set_as_window_menu", "set_as_windows_menu_for_nsapp",
    "set_icon",
};

}  // namespace

void register_menu_commands(App& app, std::shared_ptr<ResourceTable> resources) {
  // Each registered command keeps a copy of this lambda and with it a share of the resource table,
  // so the table lives as long as the commands do.
  add_command_table(
      app.commands(), "menu", menu_commands,
      [resources](MenuCommand run, const CommandArgs& args, const Caller&) { return run(*resources, args); });
  for (const char* name : on_screen_only) {
    std::string id = std::string("menu.") + name;
    // Registered so that a page gets the reason instead of finding no handler. The id is captured
    // by value because the loop's string is gone when the call comes.
    app.commands().add(id, [id](const json& args, const Caller&, Reply&) {
      CommandArgs(id, args).fail("not available: this application shows no menus");
    });
  }
}

}  // namespace pelto
