#include "gtk/services/store_service.hpp"

#include <glib.h>

#include "gtk/application.hpp"

namespace pelto {

std::shared_ptr<StateStore> StoreService::open(App& app, std::string_view file_name) {
  auto store = StateStore::open(app.folders().config / file_name);
  std::weak_ptr<StateStore> weak = store;
  store->set_change_listener([&app, weak](const std::string& key, const nlohmann::json& value) {
    auto changed = weak.lock();
    // Sets come with every resize and move: build no notification that nobody receives.
    if (!changed || !app.page_events().has_listeners("store://change")) return;
    nlohmann::json payload = {{"path", changed->path().string()},
                              {"resourceId", changed->resource_id()},
                              {"key", key},
                              {"value", value},
                              {"exists", true}};
    // Events reach pages from the main thread only: at once when called there, else when it is next free.
    struct Pending {
      App* app;
      nlohmann::json payload;
    };
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) {
          auto* pending = static_cast<Pending*>(data);
          pending->app->page_events().emit("store://change", pending->payload);
          return G_SOURCE_REMOVE;
        },
        new Pending{&app, std::move(payload)}, [](gpointer data) { delete static_cast<Pending*>(data); });
  });
  return store;
}

void StoreService::on_exit(App&) {
  StateStore::save_all([](const std::filesystem::path& path, const std::string& error) {
    g_critical("failed to save store \"%s\" with error %s", path.c_str(), error.c_str());
  });
}

}  // namespace pelto
