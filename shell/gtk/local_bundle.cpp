/*
 * Looks the request's URI up in the application's bundle and finishes the request with the page
 * found there, or with a GIO not-found error.
 */
#include "gtk/local_bundle.hpp"

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include "core/bundle.hpp"
#include "gtk/application.hpp"
#include "gtk/scheme_response.hpp"

namespace pelto {

void serve_local_bundle(const App& app, WebKitURISchemeRequest* request) {
  const Context& context = app.context();
  auto found = resolve_bundle_request(context.bundle, webkit_uri_scheme_request_get_uri(request));
  if (!found) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not part of the local pages");
    webkit_uri_scheme_request_finish_error(request, error);
    // Finishing the request does not take the error over, so it is freed here.
    g_error_free(error);
    return;
  }
  HeaderList headers;
  // An empty reader sends no header at all, rather than one without a value.
  if (!app.local_pages_reader().empty()) headers.emplace_back("Access-Control-Allow-Origin", app.local_pages_reader());
  finish_request(request, 200, std::move(found->body), found->content_type, headers);
}

}  // namespace pelto
