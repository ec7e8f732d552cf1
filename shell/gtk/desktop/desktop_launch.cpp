/*
 * Opens addresses, files and folders through GLib's launchers and the session bus. The first group
 * of functions blocks and runs on the calling thread; the second moves its argument into a job, so
 * it outlives the call, and runs the first group on a worker. Only open_with_default_handler
 * passes a failure on; the other worker functions discard it.
 */
#include "gtk/desktop/desktop_launch.hpp"

#include <gio/gio.h>

#include <filesystem>

#include "gtk/base/glib_ptr.hpp"
#include "gtk/base/worker.hpp"

namespace pelto {
namespace {

// Null when GLib cannot convert the path, for instance because it is relative.
GCharPtr file_uri(const std::filesystem::path& path) {
  return GCharPtr(g_filename_to_uri(path.c_str(), nullptr, nullptr));
}

}  // namespace

LaunchFailure launch_default_handler(const std::string& uri) {
  GErrorOut error;
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, error.out())) return std::nullopt;
  return std::string(error.message());
}

LaunchFailure launch_program(std::string program, std::string url) {
  gchar* argv[] = {program.data(), url.data(), nullptr};
  GErrorOut error;
  // Success means the program was started; its exit is not waited for, so a later failure inside
  // it goes unnoticed here.
  if (g_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, error.out()))
    return std::nullopt;
  return std::string(error.message());
}

// Neither outcome is reported: the request was valid, only the desktop could not show it.
void show_in_folder(const RevealTarget& target) {
  GErrorOut error;
  auto bus = GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
  // Without a session bus there is no file manager to ask either.
  if (bus) {
    auto item = file_uri(target.item);
    const gchar* uris[] = {item.get(), nullptr};
    GVariantPtr result(g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
        "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
        error.out()));
    if (result) return;
    // Null unless the error came over the bus from the other side; the name then decides whether
    // opening the folder is tried instead.
    GCharPtr name(error ? g_dbus_error_get_remote_error(error.get()) : nullptr);
    if (!file_manager_unavailable(name ? name.get() : "")) return;
  }
  if (auto folder = file_uri(target.folder)) launch_default_handler(folder.get());
}

void open_in_default_browser(std::string url) {
  run_on_worker([url = std::move(url)] { launch_default_handler(url); });
}

void open_with_default_handler(std::string uri, std::function<void(const std::string& failure)> failed) {
  run_on_worker([uri = std::move(uri), failed = std::move(failed)] {
    auto failure = launch_default_handler(uri);
    // Calling an empty std::function would throw, so without a callback the failure ends here.
    if (!failure || !failed) return;
    struct Report {
      std::function<void(const std::string&)> failed;
      std::string failure;
    };
    // The null context is the global default one. Report holds its own copies, since the job may
    // be gone when the callback runs; G_SOURCE_REMOVE makes it run once, and the last function
    // then deletes the report.
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) {
          auto* report = static_cast<Report*>(data);
          report->failed(report->failure);
          return G_SOURCE_REMOVE;
        },
        new Report{failed, *failure}, [](gpointer data) { delete static_cast<Report*>(data); });
  });
}

void open_file_with_default_handler(std::string path) {
  run_on_worker([path = std::move(path)] {
    // A path without a URI form launches nothing.
    if (auto uri = file_uri(path)) launch_default_handler(uri.get());
  });
}

void show_file_in_folder(std::string path) {
  run_on_worker([path = std::move(path)] {
    try {
      // The target is worked out inside the job, so what it throws is caught here and does not
      // escape into the worker.
      show_in_folder(reveal_target(path));
    } catch (const std::exception&) {
      // The file is gone: there is nothing to show.
    }
  });
}

}  // namespace pelto
