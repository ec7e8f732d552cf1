/*
 * Carries a page's command call to its native handler and sends the answer back. Dispatch asks the
 * judge, finds the handler and lends it a Reply, which the handler settles at once or moves away
 * to answer later. Settling empties the Reply's state and hands the request to the main context,
 * where the response is finished.
 */
#include "gtk/bridge.hpp"

#include <glib-object.h>

#include "gtk/scheme_response.hpp"

namespace pelto {

struct Reply::State {
  WebKitURISchemeRequest* request = nullptr;
  std::string allow_origin;
};

namespace {

struct Answer {
  WebKitURISchemeRequest* request;
  std::string allow_origin;
  unsigned status;
  std::string body;
  const char* content_type;
};

// The engine's request objects belong to the main thread: every answer is sent from there.
gboolean send_answer(gpointer data) {
  std::unique_ptr<Answer> answer(static_cast<Answer*>(data));
  finish_request(answer->request, answer->status, std::move(answer->body), answer->content_type,
                 {{"Access-Control-Allow-Origin", answer->allow_origin}, {"Cache-Control", "no-store"}});
  g_object_unref(answer->request);
  return G_SOURCE_REMOVE;
}

// A null state means already answered or moved from, so later calls, the destructor's included, do
// nothing. The reference taken in the constructor travels with the raw pointer and is released in
// send_answer.
void settle(std::unique_ptr<Reply::State>& state, unsigned status, std::string body, const char* type) {
  if (!state) return;
  auto* answer = new Answer{state->request, std::move(state->allow_origin), status, std::move(body), type};
  state.reset();
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, send_answer, answer, nullptr);
}

}  // namespace

Reply::Reply(WebKitURISchemeRequest* request, std::string allow_origin)
    : state_(std::make_unique<State>(State{request, std::move(allow_origin)})) {
  g_object_ref(request);
}
Reply::Reply(Reply&&) noexcept = default;
Reply& Reply::operator=(Reply&&) noexcept = default;
Reply::~Reply() { settle(state_, 500, "the command ended without a reply", "text/plain"); }

void Reply::resolve(const nlohmann::json& value) {
  settle(state_, 200, page_json(value), "application/json");
}

void Reply::reject(std::string message) { settle(state_, 400, std::move(message), "text/plain"); }

void CommandRegistry::add(std::string command, CommandHandler handler) {
  handlers_[std::move(command)] = std::move(handler);
}

void CommandRegistry::dispatch(std::string_view command, const nlohmann::json& args, const Caller& caller,
                               Reply reply) const {
  if (!judge_) {
    reply.reject("Command " + std::string(command) + " not allowed by ACL");
    return;
  }
  // Judged before the lookup, so a refused caller is not told whether the command exists.
  if (auto refusal = judge_(command, caller)) {
    reply.reject(*refusal);
    return;
  }
  auto handler = handlers_.find(command);
  if (handler == handlers_.end()) {
    reply.reject("Command " + std::string(command) + " is not available in this application");
    return;
  }
  try {
    // If the handler settled or moved the reply before throwing, the reject below finds no state
    // and does nothing.
    handler->second(args, caller, reply);
  } catch (const std::exception& e) {
    reply.reject(e.what());
  }
}

std::string page_json(const nlohmann::json& value) {
  // -1 keeps the text on one line; the default error handler would throw on invalid UTF-8.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void run_on_worker(std::function<void()> work) {
  // Made on first use and shared by later calls; a fifth job waits in the queue while four are
  // running.
  static GThreadPool* pool = [] {
    return g_thread_pool_new(
        [](gpointer data, gpointer) {
          std::unique_ptr<std::function<void()>> job(static_cast<std::function<void()>*>(data));
          try {
            (*job)();
          } catch (const std::exception& e) {
            g_warning("background command failed: %s", e.what());
          }
        },
        nullptr, 4, FALSE, nullptr);
  }();
  g_thread_pool_push(pool, new std::function<void()>(std::move(work)), nullptr);
}

}  // namespace pelto
