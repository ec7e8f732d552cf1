#include "gtk/bridge/bridge.hpp"

#include <gio/gio.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include "core/bridge/page_json.hpp"
#include "gtk/base/glib_ptr.hpp"
#include "gtk/bridge/scheme_response.hpp"

namespace pelto {
namespace {

enum class Preflight { no, yes };

// Every answer may be read by the calling origin alone and is never cached.
HeaderList answer_headers(const std::string& caller_origin, Preflight preflight = Preflight::no) {
  HeaderList headers{{"Access-Control-Allow-Origin", caller_origin}, {"Cache-Control", "no-store"}};
  if (preflight == Preflight::yes) {
    headers.emplace_back("Access-Control-Allow-Methods", "POST");
    headers.emplace_back("Access-Control-Allow-Headers", "Content-Type");
  }
  return headers;
}

void answer(WebKitURISchemeRequest* request, const std::string& caller_origin, unsigned status, std::string body,
            const char* content_type = "text/plain") {
  finish_request(request, status, std::move(body), content_type, answer_headers(caller_origin));
}

// The origin as the engine set it. Script cannot forge this header, but it can leave it out
// (no-cors requests) or make it "null" (sandboxed frames): both count as remote.
std::string request_origin(WebKitURISchemeRequest* request) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* origin = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
  return origin ? origin : "null";
}

std::string command_name(WebKitURISchemeRequest* request) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (!path) return {};
  GCharPtr name(g_uri_unescape_string(*path == '/' ? path + 1 : path, nullptr));
  return name ? name.get() : "";
}

// Far above what any command's arguments need; a larger body is refused unread.
constexpr std::size_t kMaxBody = 1024 * 1024;

// The length the request announces, when it announces one.
std::optional<std::uint64_t> announced_length(WebKitURISchemeRequest* request) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const goffset length = headers ? soup_message_headers_get_content_length(headers) : 0;
  if (!headers || soup_message_headers_get_encoding(headers) != SOUP_ENCODING_CONTENT_LENGTH) return std::nullopt;
  return static_cast<std::uint64_t>(length);
}

// The body, or nothing when it is larger than kMaxBody: reading stops there.
std::optional<std::string> read_body(WebKitURISchemeRequest* request) {
  auto body = GObjectPtr<GInputStream>::adopt(webkit_uri_scheme_request_get_http_body(request));
  std::string text;
  if (!body) return text;
  char chunk[16384];
  for (;;) {
    const gssize n = g_input_stream_read(body.get(), chunk, sizeof chunk, nullptr, nullptr);
    if (n <= 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
    if (text.size() > kMaxBody) return std::nullopt;
  }
  return text;
}

}  // namespace

void handle_command_request(const CommandRegistry& commands, WebKitURISchemeRequest* request,
                            const WindowLabelOf& window_label_of, std::string_view local_origin) {
  // The request.
  const std::string origin = request_origin(request);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (method && g_str_equal(method, "OPTIONS")) {
    finish_request(request, 204, {}, "text/plain", answer_headers(origin, Preflight::yes));
    return;
  }
  if (!method || !g_str_equal(method, "POST")) {
    answer(request, origin, 405, "commands are called with POST");
    return;
  }
  const std::string command = command_name(request);
  if (command.empty()) {
    answer(request, origin, 400, "no command named");
    return;
  }
  const char* too_large = "command arguments are larger than 1 MiB";
  if (announced_length(request).value_or(0) > kMaxBody) {
    answer(request, origin, 413, too_large);
    return;
  }

  // The caller.
  Caller caller;
  caller.window = window_label_of(webkit_uri_scheme_request_get_web_view(request));
  caller.webview = caller.window;
  caller.origin = origin;
  caller.local = origin == local_origin;

  // Its right to the command, judged before anything it sent is read.
  if (auto refusal = commands.judge(command, caller)) {
    answer(request, origin, 400, std::move(*refusal));
    return;
  }

  // The arguments: a JSON object, or none at all.
  const auto body = read_body(request);
  if (!body) {
    answer(request, origin, 413, too_large);
    return;
  }
  auto args = body->empty() ? nlohmann::json::object() : nlohmann::json::parse(*body, nullptr, false);
  if (args.is_discarded() || !args.is_object()) {
    answer(request, origin, 400, "command arguments must be a JSON object");
    return;
  }

  // The handler and its reply.
  commands.run(command, args, caller, Reply(request, origin));
}

struct Reply::State {
  GObjectPtr<WebKitURISchemeRequest> request;
  std::string allow_origin;
};

namespace {

struct Answer {
  GObjectPtr<WebKitURISchemeRequest> request;
  std::string allow_origin;
  unsigned status;
  std::string body;
  const char* content_type;
};

// The engine's request objects belong to the main thread: every answer is sent from there.
gboolean send_answer(gpointer data) {
  std::unique_ptr<Answer> pending(static_cast<Answer*>(data));
  answer(pending->request.get(), pending->allow_origin, pending->status, std::move(pending->body),
         pending->content_type);
  return G_SOURCE_REMOVE;
}

void settle(std::unique_ptr<Reply::State>& state, unsigned status, std::string body, const char* type) {
  if (!state) return;
  auto* pending =
      new Answer{std::move(state->request), std::move(state->allow_origin), status, std::move(body), type};
  state.reset();
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, send_answer, pending, nullptr);
}

}  // namespace

Reply::Reply(WebKitURISchemeRequest* request, std::string allow_origin)
    : state_(std::make_unique<State>(State{GObjectPtr<WebKitURISchemeRequest>::ref(request), std::move(allow_origin)})) {}
Reply::Reply(Reply&&) noexcept = default;
Reply& Reply::operator=(Reply&&) noexcept = default;
Reply::~Reply() { settle(state_, 500, "the command ended without a reply", "text/plain"); }

void Reply::resolve(const nlohmann::json& value) { settle(state_, 200, page_json(value), "application/json"); }

void Reply::reject(std::string message) { settle(state_, 400, std::move(message), "text/plain"); }

void CommandRegistry::add(std::string command, CommandHandler handler) {
  handlers_[std::move(command)] = std::move(handler);
}

void CommandRegistry::run(std::string_view command, const nlohmann::json& args, const Caller& caller,
                          Reply reply) const {
  auto handler = handlers_.find(command);
  if (handler == handlers_.end()) {
    reply.reject("Command " + std::string(command) + " is not available in this application");
    return;
  }
  try {
    handler->second(args, caller, reply);
  } catch (const std::exception& e) {
    reply.reject(e.what());
  }
}

}  // namespace pelto
