#include "gtk/web_context.hpp"

#include <glib.h>
#include <webkit2/webkit2.h>

#include "gtk/application.hpp"
#include "gtk/glib_ptr.hpp"
#include "gtk/scheme_handlers.hpp"

namespace pelto {

UserDirs UserDirs::for_identifier(const std::string& identifier) {
  return {std::filesystem::path(g_get_user_config_dir()) / identifier,
          std::filesystem::path(g_get_user_data_dir()) / identifier,
          std::filesystem::path(g_get_user_cache_dir()) / identifier};
}

WebContext::WebContext(App& app) : dirs_(UserDirs::for_identifier(app.context().config.identifier)) {
  auto data_dir = dirs_.data.string();
  auto cache_dir = dirs_.cache.string();
  auto manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(
      webkit_website_data_manager_new("base-data-directory", data_dir.c_str(), "base-cache-directory",
                                      cache_dir.c_str(), nullptr));
  // Without an explicit cookie file the engine keeps cookies in memory only.
  auto cookies = (dirs_.data / "cookies.sqlite").string();
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager.get()),
                                               cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  context_ = webkit_web_context_new_with_website_data_manager(manager.get());

  // Pages of the remote site run in the engine's bubblewrap sandbox: a compromised page process
  // cannot reach the user's files. Must be set before the first web process starts.
  webkit_web_context_set_sandbox_enabled(context_, TRUE);
  webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_WEB_BROWSER);

  register_scheme_handlers(app, context_);
}

WebContext::~WebContext() {
  if (context_) g_object_unref(context_);
}

}  // namespace pelto
