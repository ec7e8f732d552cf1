#include "page_process/quiet_release.hpp"

#include <dlfcn.h>
#include <webkit2/webkit-web-extension.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/quiet_release.hpp"

namespace pelto {
namespace {

// The engine's check runs at this pace too.
constexpr unsigned kCheckSeconds = 30;

// The engine offers a program no way to ask for its release. Its memory-pressure handler, which
// the engine's library exports for its own use, does it on request as at its strict line: looked
// up by name, so an engine whose handler changed its signature is simply not asked.
using HandlerFn = void* (*)();
using ReleaseFn = void (*)(void* handler, bool critical, bool synchronous);

struct EngineRelease {
  HandlerFn handler = nullptr;
  ReleaseFn release = nullptr;
};

struct Shown {
  guint64 page_id;
  gint64 since;  // g_get_monotonic_time() of the page's last change
};

struct State {
  WebKitWebExtension* extension;
  EngineRelease engine;
  std::vector<Shown> pages;
  std::optional<std::uint64_t> after_last_release;
};

std::uint64_t footprint() {
  gchar* text = nullptr;
  gsize length = 0;
  if (!g_file_get_contents("/proc/self/smaps_rollup", &text, &length, nullptr)) return 0;
  const auto bytes = footprint_from_smaps_rollup(std::string_view(text, length));
  g_free(text);
  return bytes.value_or(0);
}

gboolean check(gpointer data) {
  auto& state = *static_cast<State*>(data);
  const gint64 now = g_get_monotonic_time();
  // The pages of the process that are gone no longer count.
  std::erase_if(state.pages,
                [&](const Shown& shown) { return !webkit_web_extension_get_page(state.extension, shown.page_id); });
  if (state.pages.empty()) return G_SOURCE_CONTINUE;
  gint64 latest = 0;
  for (const auto& shown : state.pages) latest = std::max(latest, shown.since);
  const PageMoment moment{footprint(), std::chrono::seconds((now - latest) / G_USEC_PER_SEC),
                          state.after_last_release};
  if (!release_now(QuietReleaseRule{}, moment)) return G_SOURCE_CONTINUE;
  state.engine.release(state.engine.handler(), true, false);
  state.after_last_release = footprint();
  return G_SOURCE_CONTINUE;
}

void changed(State& state, guint64 page_id) {
  for (auto& shown : state.pages)
    if (shown.page_id == page_id) shown.since = g_get_monotonic_time();
}

}  // namespace

void start_quiet_release(WebKitWebExtension* extension) {
  EngineRelease engine{
      reinterpret_cast<HandlerFn>(dlsym(RTLD_DEFAULT, "_ZN3WTF21MemoryPressureHandler9singletonEv")),
      reinterpret_cast<ReleaseFn>(
          dlsym(RTLD_DEFAULT, "_ZN3WTF21MemoryPressureHandler13releaseMemoryENS_8CriticalENS_11SynchronousE"))};
  if (!engine.handler || !engine.release) return;  // the engine's own strict line is then the only one
  // Lives as long as the process: the engine never unloads the module.
  auto* state = new State{extension, engine, {}, std::nullopt};
  g_signal_connect(extension, "page-created", G_CALLBACK(+[](WebKitWebExtension*, WebKitWebPage* page, State* s) {
                     s->pages.push_back({webkit_web_page_get_id(page), g_get_monotonic_time()});
                     // A new document, one back from the cache, a new address of the same one.
                     g_signal_connect(page, "notify::uri", G_CALLBACK(+[](WebKitWebPage* p, GParamSpec*, State* st) {
                                        changed(*st, webkit_web_page_get_id(p));
                                      }),
                                      s);
                   }),
                   state);
  g_timeout_add_seconds(kCheckSeconds, check, state);
}

}  // namespace pelto
