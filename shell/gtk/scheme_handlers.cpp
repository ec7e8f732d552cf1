#include "gtk/scheme_handlers.hpp"

#include <gio/gio.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <string>

#include "gtk/application.hpp"
#include "gtk/bridge.hpp"
#include "gtk/glib_ptr.hpp"
#include "gtk/local_bundle.hpp"
#include "gtk/scheme_response.hpp"
#include "gtk/web_context.hpp"
#include "gtk/window.hpp"

namespace pelto {
namespace {

void respond(WebKitURISchemeRequest* request, unsigned status, std::string body, const std::string& allow_origin,
             bool allow_preflight = false) {
  HeaderList headers{{"Access-Control-Allow-Origin", allow_origin}};
  if (allow_preflight) {
    headers.emplace_back("Access-Control-Allow-Methods", "POST");
    headers.emplace_back("Access-Control-Allow-Headers", "Content-Type");
  }
  finish_request(request, status, std::move(body), "text/plain", headers);
}

std::string read_body(WebKitURISchemeRequest* request) {
  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);  // transfer full
  if (!body) return {};
  auto owned = GObjectPtr<GInputStream>::adopt(body);
  std::string text;
  char chunk[4096];
  for (;;) {
    gssize n = g_input_stream_read(body, chunk, sizeof chunk, nullptr, nullptr);
    if (n <= 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
  }
  return text;
}

// The origin as the engine set it. Script cannot forge this header, but it can leave it out
// (no-cors requests) or make it "null" (sandboxed frames): both count as remote.
std::string request_origin(WebKitURISchemeRequest* request) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* origin = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
  return origin ? origin : "null";
}

std::string caller_window_label(App& app, WebKitURISchemeRequest* request) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  for (const auto& window : app.windows())
    if (window->web_view() == view) return window->label();
  return {};
}

void handle_bridge_call(App& app, WebKitURISchemeRequest* request) {
  const std::string origin = request_origin(request);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (method && g_str_equal(method, "OPTIONS")) {
    respond(request, 204, {}, origin, true);
    return;
  }
  if (!method || !g_str_equal(method, "POST")) {
    respond(request, 405, "commands are called with POST", origin);
    return;
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  GCharPtr command(g_uri_unescape_string(path && *path == '/' ? path + 1 : (path ? path : ""), nullptr));
  if (!command || !*command) {
    respond(request, 400, "no command named", origin);
    return;
  }

  nlohmann::json args = nlohmann::json::object();
  const std::string body = read_body(request);
  if (!body.empty()) {
    args = nlohmann::json::parse(body, nullptr, false);
    if (args.is_discarded() || !args.is_object()) {
      respond(request, 400, "command arguments must be a JSON object", origin);
      return;
    }
  }

  Caller caller;
  caller.window = caller_window_label(app, request);
  caller.webview = caller.window;
  caller.origin = origin;
  caller.local = origin == WebContext::local_origin;
  app.commands().dispatch(command.get(), args, caller, Reply(request, origin));
}

void refuse_file_request(WebKitURISchemeRequest* request) {
  respond(request, 403, "access to this path is not allowed", "*");
}

}  // namespace

void register_scheme_handlers(App& app, WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(
      context, WebContext::local_scheme,
      [](WebKitURISchemeRequest* request, gpointer data) { serve_local_bundle(*static_cast<App*>(data), request); },
      &app, nullptr);
  webkit_web_context_register_uri_scheme(
      context, WebContext::bridge_scheme,
      [](WebKitURISchemeRequest* request, gpointer data) { handle_bridge_call(*static_cast<App*>(data), request); },
      &app, nullptr);
  webkit_web_context_register_uri_scheme(
      context, WebContext::file_scheme, [](WebKitURISchemeRequest* request, gpointer) { refuse_file_request(request); },
      nullptr, nullptr);

  // Secure, so that https pages may reach them without mixed-content blocking; CORS-enabled, so
  // that cross-origin fetches get an answer the page can read.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  for (const char* scheme : {WebContext::local_scheme, WebContext::bridge_scheme, WebContext::file_scheme}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }
}

}  // namespace pelto
