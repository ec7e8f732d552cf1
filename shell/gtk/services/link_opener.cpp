#include "gtk/services/link_opener.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/desktop/desktop_launch.hpp"
#include "core/services/link_opener.hpp"
#include "core/url_scope.hpp"
#include "gtk/application.hpp"
#include "gtk/base/worker.hpp"
#include "gtk/bridge/bridge.hpp"
#include "gtk/desktop/desktop_launch.hpp"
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

Failure open_url(const UrlScope& scope, const nlohmann::json& args) {
  auto request = read_open_url_args(args);
  if (auto refusal = scope.check(request.target, request.program)) return refusal;
  if (request.program) return launch_program(*request.program, request.target);
  return launch_default_handler(request.target);
}

}  // namespace

void LinkOpener::initialize(App& app) {
  const UrlScope* scope = &app.link_scope();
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

std::string_view LinkOpener::page_script() const { return scripts::link_opener(); }

}  // namespace pelto
