/*
 * Looks the requested address up in the compiled-in pages and finishes the request once, either
 * with the body and content type found or with a not-found error.
 */
#include "gtk/bridge/local_bundle.hpp"

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include "gtk/base/glib_ptr.hpp"
#include "gtk/bridge/scheme_response.hpp"

namespace pelto {

void serve_local_bundle(std::span<const BundleEntry> bundle, std::string_view reader_origin,
                        WebKitURISchemeRequest* request) {
  auto found = resolve_bundle_request(bundle, webkit_uri_scheme_request_get_uri(request));
  if (!found) {
    // The request does not take this error over, so it stays owned here and is freed on return.
    GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not part of the local pages"));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  HeaderList headers;
  if (!reader_origin.empty()) headers.emplace_back("Access-Control-Allow-Origin", reader_origin);
  finish_request(request, 200, std::move(found->body), found->content_type, headers);
}

}  // namespace pelto
