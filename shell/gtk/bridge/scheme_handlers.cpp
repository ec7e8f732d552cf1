/*
 * Binds each custom scheme to a handler on the web context, then marks all three as secure and
 * CORS-enabled.
 */
#include "gtk/bridge/scheme_handlers.hpp"

#include <webkit2/webkit2.h>

#include "core/scheme_names.hpp"
#include "gtk/bridge/scheme_response.hpp"

namespace pelto {
namespace {

void register_scheme(WebKitWebContext* context, const char* scheme, SchemeHandler handler) {
  // The context keeps only a raw pointer, so the handler is moved to the heap and freed by the
  // destroy callback. The lambdas capture nothing, as they must convert to C function pointers.
  webkit_web_context_register_uri_scheme(
      context, scheme,
      [](WebKitURISchemeRequest* request, gpointer data) { (*static_cast<SchemeHandler*>(data))(request); },
      new SchemeHandler(std::move(handler)), [](gpointer data) { delete static_cast<SchemeHandler*>(data); });
}

}  // namespace

void register_scheme_handlers(WebKitWebContext* context, const std::string& local_scheme, SchemeHandlers handlers) {
  register_scheme(context, local_scheme.c_str(), std::move(handlers.local_pages));
  register_scheme(context, kBridgeScheme, std::move(handlers.commands));
  // The refusal carries a wildcard origin so that page script can see the 403 instead of an opaque
  // CORS failure.
  register_scheme(context, kFileScheme, [](WebKitURISchemeRequest* request) {
    finish_request(request, 403, "access to this path is not allowed", "text/plain",
                   {{"Access-Control-Allow-Origin", "*"}});
  });

  // Secure, so that https pages may reach them without mixed-content blocking; CORS-enabled, so
  // that cross-origin fetches get an answer the page can read.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  for (const char* scheme : {local_scheme.c_str(), kBridgeScheme, kFileScheme}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }
}

}  // namespace pelto
