#include "gtk/link_opener.hpp"

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/opener_args.hpp"
#include "core/reveal.hpp"
#include "core/url_scope.hpp"
#include "gtk/application.hpp"
#include "gtk/bridge.hpp"
#include "gtk/glib_ptr.hpp"
#include "pelto_gtk_embedded.hpp"

namespace pelto {
namespace {

using Failure = std::optional<std::string>;

// Runs `work` on a worker thread and answers the page with its outcome: nothing is success, a
// text is the refusal or error. Opening may block on the session bus or on a program's start.
void answer_on_worker(Reply& reply, std::function<Failure()> work) {
  auto pending = std::make_shared<Reply>(std::move(reply));
  run_on_worker([pending, work = std::move(work)] {
    Failure failure;
    try {
      failure = work();
    } catch (const std::exception& e) {
      failure = e.what();
    }
    if (failure) {
      pending->reject(std::move(*failure));
    } else {
      pending->resolve();
    }
  });
}

// The handler registered for the URI's scheme (or content type, for file URIs) in the user's
// settings. GIO passes the URI as one argument: no shell ever sees it.
Failure launch_default_handler(const std::string& uri) {
  GErrorOut error;
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, error.out())) return std::nullopt;
  return std::string(error.message());
}

// Started directly with the URL as its only argument, so no URL can add a command or an option
// line of its own. The program is looked up in PATH unless it names a path.
Failure launch_program(std::string program, std::string url) {
  gchar* argv[] = {program.data(), url.data(), nullptr};
  GErrorOut error;
  if (g_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, error.out())) {
    return std::nullopt;
  }
  return std::string(error.message());
}

Failure open_url(const UrlScope& scope, const nlohmann::json& args) {
  auto request = read_open_url_args(args);
  if (auto refusal = scope.check(request.target, request.program)) return refusal;
  if (request.program) return launch_program(*request.program, request.target);
  return launch_default_handler(request.target);
}

GCharPtr file_uri(const std::filesystem::path& path) {
  return GCharPtr(g_filename_to_uri(path.c_str(), nullptr, nullptr));
}

// Asks the desktop's file manager to select the item; without one, opens the folder. Neither
// outcome is reported to the page: the request was valid, only the desktop could not show it.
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
    GCharPtr name(error ? g_dbus_error_get_remote_error(error.get()) : nullptr);
    if (!file_manager_unavailable(name ? name.get() : "")) return;
  }
  if (auto folder = file_uri(target.folder)) launch_default_handler(folder.get());
}

}  // namespace

void LinkOpener::initialize(App& app) {
  // Read once: a malformed scope fails the start, not a later click.
  auto scope =
      std::make_shared<const UrlScope>(UrlScope::from_scopes({app.context().permissions.scope(name())}));
  auto& commands = app.commands();

  commands.add("opener.open_url", [scope](const nlohmann::json& args, const Caller&, Reply& reply) {
    answer_on_worker(reply, [scope, args] { return open_url(*scope, args); });
  });

  commands.add("opener.reveal_item_in_dir", [](const nlohmann::json& args, const Caller&, Reply& reply) {
    answer_on_worker(reply, [args]() -> Failure {
      show_in_folder(reveal_target(read_reveal_args(args)));
      return std::nullopt;
    });
  });

  // Known, so that a page learns it is not allowed rather than that it does not exist; no path
  // scope is ever given, so even a granted call opens nothing.
  commands.add("opener.open_path", [](const nlohmann::json& args, const Caller&, Reply& reply) {
    auto request = read_open_path_args(args);
    std::string refusal = "Not allowed to open path " + request.target;
    if (request.program) refusal += " with " + *request.program;
    reply.reject(std::move(refusal));
  });
}

void open_in_default_browser(const App& app, std::string url) {
  auto scope = UrlScope::from_scopes({app.context().permissions.scope(LinkOpener::kName)});
  if (scope.check(url, std::nullopt)) return;
  run_on_worker([url = std::move(url)] { launch_default_handler(url); });
}

void open_file_with_default_handler(std::string path) {
  run_on_worker([path = std::move(path)] {
    if (auto uri = file_uri(path)) launch_default_handler(uri.get());
  });
}

void show_file_in_folder(std::string path) {
  run_on_worker([path = std::move(path)] {
    try {
      show_in_folder(reveal_target(path));
    } catch (const std::exception&) {
      // The file is gone: there is nothing to show.
    }
  });
}

std::string_view LinkOpener::page_script() const { return scripts::link_opener(); }

}  // namespace pelto
