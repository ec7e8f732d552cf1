/*
 * Wraps a body in a memory stream, builds a WebKit response around it with status, type and
 * headers, and finishes the request with that, without copying the body's bytes.
 */
#include "gtk/bridge/scheme_response.hpp"

#include <gio/gio.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include "gtk/base/glib_ptr.hpp"

namespace pelto {

void finish_request(WebKitURISchemeRequest* request, unsigned status, std::string body,
                    std::string_view content_type, const HeaderList& headers) {
  // Taken before the move below, after which the size of `body` can no longer be relied on.
  const auto length = static_cast<gint64>(body.size());
  // On the heap because the bytes point into it and may be read after this function returns; the
  // free function deletes it once the last reference to the bytes is dropped.
  auto* owned = new std::string(std::move(body));
  GBytesPtr bytes(g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             [](gpointer data) { delete static_cast<std::string*>(data); }, owned));
  auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));

  auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(stream.get(), length));
  // A string_view need not end in a null character, which the C calls below rely on.
  const std::string type(content_type);
  webkit_uri_scheme_response_set_status(response.get(), status, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
  auto* list = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(list, "Content-Type", type.c_str());
  for (const auto& [name, value] : headers) soup_message_headers_append(list, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), list);  // takes the list
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace pelto
