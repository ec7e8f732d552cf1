#include "gtk/local_bundle.hpp"

#include <gio/gio.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include "core/bundle.hpp"
#include "gtk/application.hpp"
#include "gtk/glib_ptr.hpp"

namespace pelto {

void serve_local_bundle(const App& app, WebKitURISchemeRequest* request) {
  const Context& context = app.context();
  auto found = resolve_bundle_request(context.bundle, webkit_uri_scheme_request_get_uri(request));
  if (!found) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not part of the local pages");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const std::string type(found->content_type);
  auto* bytes = g_bytes_new_take(g_memdup2(found->body.data(), found->body.size()), found->body.size());
  auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(found->body.size())));
  webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
  auto* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // Page script sees only what the header list holds.
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  if (!app.local_pages_reader().empty())
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", app.local_pages_reader().c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace pelto
