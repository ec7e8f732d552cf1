/*
 * Puts the application together and hands control to the shell. The message catalogues are set up
 * first, then the builder gets its menu, services and the setup callback that starts the main
 * window. The context comes from a separate thread and receives the page-process folder before the
 * builder takes it over.
 */
#include "lib.hpp"

#include <gio/gio.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "config/app_config.hpp"
#include "core/fatal.hpp"
#include "gtk/application.hpp"
#include "gtk/services/builtin_commands.hpp"
#include "gtk/services/link_opener.hpp"
#include "gtk/services/store_service.hpp"
#include "utils/init.hpp"
#include "utils/translations.hpp"

namespace quenlo {
namespace {

// The error text in build_context names this size too, so change both together.
constexpr std::size_t context_thread_stack = 8 * 1024 * 1024;

// The context is built on a thread of its own with a roomy stack while the main thread waits.
pelto::Context build_context() {
  // Lives on the waiting thread's stack; the worker's pointer to it stays valid because the
  // function joins before returning.
  struct Job {
    std::optional<pelto::Context> context;
    bool failed = false;
  } job;

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, context_thread_stack);
  pthread_t thread;
  const int rc = pthread_create(
      &thread, &attributes,
      [](void* data) -> void* {
        auto* work = static_cast<Job*>(data);
        pthread_setname_np(pthread_self(), "context-build");
        // An exception escaping a thread's start function would terminate the process, so it is
        // reduced to a flag that is read after the join.
        try {
          work->context = make_context();
        } catch (...) {
          work->failed = true;
        }
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attributes);
  // pthread_create returns its error code instead of setting errno. This check must precede the
  // join, since thread holds no valid handle after a failure.
  if (rc != 0) pelto::fail(std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc));
  pthread_join(thread, nullptr);

  if (job.failed) pelto::fail("the generated application context panicked during creation");
  if (!job.context) pelto::fail("the context thread ended without handing back a context");
  return std::move(*job.context);
}

}  // namespace

void run(const char* locale_dir, std::string page_process_dir) {
  use_translations(locale_dir);
  pelto::Builder builder;
  builder.menu([](pelto::App&) { return G_MENU_MODEL(g_menu_new()); })
      .service(std::make_unique<pelto::BuiltinCommands>())
      .service(std::make_unique<pelto::LinkOpener>())
      .service(std::make_unique<pelto::StoreService>())
      .setup([](pelto::App& app) { start_main_window(app); });
  pelto::Context context = build_context();
  context.page_process_folder = std::move(page_process_dir);
  builder.run(std::move(context));
}

}  // namespace quenlo
