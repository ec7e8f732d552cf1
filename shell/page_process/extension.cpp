// The page-process module's entry: the engine calls it once in each page process it starts.

#include <webkit2/webkit-web-extension.h>

#include "page_process/abilities.hpp"
#include "page_process/quiet_release.hpp"
#include "page_process/site_frame.hpp"
#include "page_process/view_requests.hpp"

namespace pelto {
namespace {

// A frame's new document, before its scripts: the site's frames get their abilities.
void window_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, const SiteOrigins* origins) {
  const auto site = site_frame(page, frame, world, *origins);
  if (!site) return;
  JSCValue* request = view_request_function(*site);
  install_site_abilities(*site, request);
  g_object_unref(request);
}

void page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received",
                   G_CALLBACK(+[](WebKitWebPage* to, WebKitUserMessage* message, gpointer) -> gboolean {
                     return receive_view_message(to, message);
                   }),
                   nullptr);
}

}  // namespace
}  // namespace pelto

// `user_data` is "(ss)": the site's origin and the program's local origin. Without it (a program
// that gives none) no frame gets anything.
extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                               const GVariant* user_data) {
  pelto::start_quiet_release(extension);
  auto* data = const_cast<GVariant*>(user_data);
  if (!data || !g_variant_is_of_type(data, G_VARIANT_TYPE("(ss)"))) return;
  const char* site = nullptr;
  const char* local = nullptr;
  g_variant_get(data, "(&s&s)", &site, &local);
  // Lives as long as the process: the engine never unloads the module.
  auto* origins = new pelto::SiteOrigins{site, local};
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(pelto::window_cleared),
                   origins);
  g_signal_connect(extension, "page-created", G_CALLBACK(pelto::page_created), nullptr);
}
