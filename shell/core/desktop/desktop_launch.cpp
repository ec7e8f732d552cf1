#include "core/desktop/desktop_launch.hpp"

#include <array>
#include <system_error>

#include "core/error.hpp"

namespace pelto {

RevealTarget reveal_target(const std::filesystem::path& path) {
  std::error_code error;
  auto item = std::filesystem::canonical(path, error);
  if (error) throw Error(error.message());
  // The root is its own parent_path(); only a path with a relative part has a real parent.
  if (!item.has_relative_path()) throw Error("Path doesn't have a parent: " + item.string());
  auto folder = item.parent_path();
  return {std::move(item), std::move(folder)};
}

bool file_manager_unavailable(std::string_view dbus_error_name) {
  static constexpr std::array<std::string_view, 5> unanswered = {
      "org.freedesktop.DBus.Error.ServiceUnknown",    // nobody owns the name, none can be started
      "org.freedesktop.DBus.Error.NameHasNoOwner",    // same, from a bus that does not auto-start
      "org.freedesktop.DBus.Error.UnknownObject",     // the owner serves another interface
      "org.freedesktop.DBus.Error.UnknownInterface",  // on the name
      "org.freedesktop.DBus.Error.UnknownMethod",
  };
  for (auto name : unanswered)
    if (dbus_error_name == name) return true;
  // A file manager that the bus could not start.
  return dbus_error_name.starts_with("org.freedesktop.DBus.Error.Spawn.");
}

}  // namespace pelto
