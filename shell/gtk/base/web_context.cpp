#include "gtk/base/web_context.hpp"

#include <enchant.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <utility>
#include <vector>

#include "core/quiet_release.hpp"
#include "core/spelling_languages.hpp"
#include "gtk/base/worker.hpp"

namespace pelto {
namespace {

// The dictionaries the engine's spell checker can use: it checks through the same library.
std::vector<std::string> installed_dictionaries() {
  std::vector<std::string> tags;
  const std::unique_ptr<EnchantBroker, decltype(&enchant_broker_free)> broker(enchant_broker_init(),
                                                                              &enchant_broker_free);
  if (!broker) return tags;
  enchant_broker_list_dicts(
      broker.get(),
      [](const char* tag, const char*, const char*, const char*, void* data) {
        static_cast<std::vector<std::string>*>(data)->emplace_back(tag);
      },
      &tags);
  return tags;
}

// On a busy feed kept open all day the page process grows with what the page let go: removed
// elements, their pictures and what the document keeps of each resource it loaded live until the
// engine's strict release, which acts when a check (every 30 s) finds the process above its strict
// line; the default limit is the machine's memory up to 3 GB: in practice, never. Measured on the
// feed, a full garbage collection every 10 s and the engine's milder release of caches, or the
// allocator's settings, do not stop the growth; the strict release holds the process at about
// 180 MB. But it also empties the back-forward cache. So the engine's own strict line is near the
// limit, for emergencies, and the page process asks for the same release from the engine's mild
// line on, once its page has been shown for two minutes (page_process/quiet_release,
// core/quiet_release.hpp): the page the reader left a moment ago is still there when they go back.
using MemoryPressureSettingsPtr =
    std::unique_ptr<WebKitMemoryPressureSettings, GDeleter<webkit_memory_pressure_settings_free>>;

MemoryPressureSettingsPtr page_process_memory_settings() {
  MemoryPressureSettingsPtr settings(webkit_memory_pressure_settings_new());
  webkit_memory_pressure_settings_set_memory_limit(settings.get(), kPageProcessMemoryLimitMB);
  // The strict one first: the engine refuses a mild fraction above the strict one.
  webkit_memory_pressure_settings_set_strict_threshold(settings.get(), kEmergencyReleaseFraction);
  webkit_memory_pressure_settings_set_conservative_threshold(settings.get(), kMildReleaseFraction);
  return settings;
}

}  // namespace

void WebContext::prepare_page_process_environment() {
  // The page process paints the page's tiles on worker threads; by default some paint through the
  // GPU, each thread with a GL context of its own. On Mesa's software GL (a machine without a GPU
  // driver, a virtual one) those threads crash the page process now and then: two cores kept from
  // soak runs stopped in a GPU painting thread inside Mesa's software rasterizer, one within a
  // minute of the start, and a third, of a page process ending, in the GL dispatch library as such
  // a thread ended; none in the engine's memory release. Without GPU painting threads the tiles are
  // painted on the CPU painting threads and handed to the compositor as before; a phone-sized page
  // costs them little. Where the GL can only be software the view does not composite at all
  // (core/software_gl.hpp); this still holds where a render node leads to a software GL after all.
  // The page processes inherit it; a value of the user's wins.
  g_setenv("WEBKIT_SKIA_GPU_PAINTING_THREADS", "0", FALSE);
}

WebContext::WebContext(const AppFolders& folders, const SchemeRegistration& register_schemes,
                       PageProcessModule module)
    : module_(std::move(module)) {
  const std::string data_dir = folders.data.string();
  const std::string cache_dir = folders.cache.string();
  auto manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(
      webkit_website_data_manager_new("base-data-directory", data_dir.c_str(), "base-cache-directory",
                                      cache_dir.c_str(), nullptr));
  // Without an explicit cookie file the engine keeps cookies in memory only.
  const std::string cookies = (folders.data / "cookies.sqlite").string();
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager.get()),
                                               cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  const auto memory = page_process_memory_settings();
  context_ = GObjectPtr<WebKitWebContext>::adopt(
      WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager.get(),
                                      "memory-pressure-settings", memory.get(), nullptr)));

  // Pages of the remote site run in the engine's bubblewrap sandbox: a compromised page process
  // cannot reach the user's files. Must be set before the first web process starts.
  webkit_web_context_set_sandbox_enabled(context_.get(), TRUE);
  webkit_web_context_set_cache_model(context_.get(), WEBKIT_CACHE_MODEL_WEB_BROWSER);

  register_schemes(context_.get());

  if (!module_.folder.empty()) {
    // The sandbox lets the page process read this folder.
    webkit_web_context_set_web_extensions_directory(context_.get(), module_.folder.c_str());
    g_signal_connect(context_.get(), "initialize-web-extensions",
                     G_CALLBACK(+[](WebKitWebContext* engine, WebContext* self) {
                       const std::string site = self->module_.site_origin ? self->module_.site_origin() : "";
                       webkit_web_context_set_web_extensions_initialization_user_data(
                           engine, g_variant_new("(ss)", site.c_str(), self->module_.local_origin.c_str()));
                     }),
                     this);
  }
}

WebContext::~WebContext() { stop_waiting_for_keys(); }

void WebContext::start_spell_checking_once_typed_in(WebKitWebView* view) {
  if (spell_checking_started_) return;
  waiting_for_keys_.push_back(view);
  g_signal_connect(view, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, WebContext* self) -> gboolean {
                     self->start_spell_checking();
                     return FALSE;
                   }),
                   this);
  g_signal_connect(view, "destroy", G_CALLBACK(+[](GtkWidget* gone, WebContext* self) {
                     g_signal_handlers_disconnect_by_data(gone, self);
                     std::erase(self->waiting_for_keys_, WEBKIT_WEB_VIEW(gone));
                   }),
                   this);
}

void WebContext::stop_waiting_for_keys() {
  for (WebKitWebView* view : waiting_for_keys_) g_signal_handlers_disconnect_by_data(view, this);
  waiting_for_keys_.clear();
}

void WebContext::start_spell_checking() {
  if (spell_checking_started_) return;
  spell_checking_started_ = true;
  // The first key of any view was the one that counted: no view listens for it any more.
  stop_waiting_for_keys();
  // Text fields are spell-checked in the user's languages, where a dictionary is installed; a
  // locale without a language (C.UTF-8) gets an installed dictionary, English first. Listing the
  // dictionaries loads every checker library, so it runs on a worker.
  std::vector<std::string> names;
  for (const gchar* const* name = g_get_language_names(); *name; ++name) names.emplace_back(*name);
  run_on_worker([context = context_, names = std::move(names)]() mutable {
    auto wanted = std::make_unique<std::vector<std::string>>(spelling_languages(names, installed_dictionaries));
    using Job = std::pair<GObjectPtr<WebKitWebContext>, std::unique_ptr<std::vector<std::string>>>;
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_LOW,
        [](gpointer data) {
          const auto& [engine, tags] = *static_cast<Job*>(data);
          std::vector<const gchar*> languages;
          for (const auto& language : *tags) languages.push_back(language.c_str());
          languages.push_back(nullptr);
          webkit_web_context_set_spell_checking_enabled(engine.get(), TRUE);
          if (!tags->empty()) webkit_web_context_set_spell_checking_languages(engine.get(), languages.data());
          return G_SOURCE_REMOVE;
        },
        new Job(std::move(context), std::move(wanted)), [](gpointer data) { delete static_cast<Job*>(data); });
  });
}

}  // namespace pelto
