/*
 * Ties the program's URI schemes to the code that answers them on one WebKit context. The local
 * and bridge schemes go to the handlers the caller passes in, while the file scheme gets a fixed
 * 403 answer. All of them are then marked alike on the context's security manager.
 */
#include "gtk/scheme_handlers.hpp"

#include <webkit2/webkit2.h>

#include "gtk/scheme_response.hpp"
#include "gtk/web_context.hpp"

namespace pelto {
namespace {

void register_scheme(WebKitWebContext* context, const char* scheme, SchemeHandler handler) {
  // WebKit calls the handler long after this function returns, so it is moved to the heap and
  // travels as the callback's data. The second lambda deletes it when WebKit drops the
  // registration.
  webkit_web_context_register_uri_scheme(
      context, scheme,
      [](WebKitURISchemeRequest* request, gpointer data) { (*static_cast<SchemeHandler*>(data))(request); },
      new SchemeHandler(std::move(handler)), [](gpointer data) { delete static_cast<SchemeHandler*>(data); });
}

}  // namespace

void register_scheme_handlers(WebKitWebContext* context, SchemeHandlers handlers) {
  register_scheme(context, WebContext::local_scheme, std::move(handlers.local_pages));
  register_scheme(context, WebContext::bridge_scheme, std::move(handlers.commands));
  register_scheme(context, WebContext::file_scheme, [](WebKitURISchemeRequest* request) {
    // The header lets a page of any origin read the refusal instead of seeing a bare network
    // error.
    finish_request(request, 403, "access to this path is not allowed", "text/plain",
                   {{"Access-Control-Allow-Origin", "*"}});
  });

  // Secure, so that https pages may reach them without mixed-content blocking; CORS-enabled, so
  // that cross-origin fetches get an answer the page can read.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  for (const char* scheme : {WebContext::local_scheme, WebContext::bridge_scheme, WebContext::file_scheme}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }
}

}  // namespace pelto
