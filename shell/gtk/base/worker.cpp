/*
 * Hands each job to one shared pool of at most four threads, created at the first call.
 */
#include "gtk/base/worker.hpp"

#include <glib.h>

#include <exception>
#include <memory>

namespace pelto {

void run_on_worker(std::function<void()> work) {
  static GThreadPool* pool = [] {
    return g_thread_pool_new(
        [](gpointer data, gpointer) {
          // Takes ownership of the pointer pushed below, so the job is freed even if it throws.
          std::unique_ptr<std::function<void()>> job(static_cast<std::function<void()>*>(data));
          try {
            (*job)();
          } catch (const std::exception& e) {
            g_warning("background work failed: %s", e.what());
          }
        },
        nullptr, 4, FALSE, nullptr);
  }();
  g_thread_pool_push(pool, new std::function<void()>(std::move(work)), nullptr);
}

}  // namespace pelto
