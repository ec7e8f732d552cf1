#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/permissions.hpp"

typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;
typedef struct _WebKitWebView WebKitWebView;

namespace pelto {

// The answer to one page call. Settles the page's promise exactly once, from any thread;
// a reply dropped unanswered rejects it.
class Reply {
 public:
  explicit Reply(WebKitURISchemeRequest* request, std::string allow_origin);
  Reply(Reply&&) noexcept;
  Reply& operator=(Reply&&) noexcept;
  ~Reply();

  void resolve(const nlohmann::json& value = nullptr);
  void reject(std::string message);

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// A handler answers through `reply` at once, or moves it away to answer later. An exception
// thrown before the reply is settled rejects the call with its message.
using CommandHandler = std::function<void(const nlohmann::json& args, const Caller& caller, Reply& reply)>;
// Returns the refusal text, or nothing when the caller may run the command.
using CommandJudge = std::function<std::optional<std::string>(std::string_view command, const Caller& caller)>;

// Native commands reachable from pages, each judged before it runs.
class CommandRegistry {
 public:
  explicit CommandRegistry(CommandJudge judge) : judge_(std::move(judge)) {}

  void add(std::string command, CommandHandler handler);
  // The refusal text, or nothing when `caller` may run `command`.
  std::optional<std::string> judge(std::string_view command, const Caller& caller) const {
    return judge_(command, caller);
  }
  // Runs a command whose caller was judged.
  void run(std::string_view command, const nlohmann::json& args, const Caller& caller, Reply reply) const;

 private:
  std::map<std::string, CommandHandler, std::less<>> handlers_;
  CommandJudge judge_;
};

// The label of the window that holds `view`; "" for a view of no window.
using WindowLabelOf = std::function<std::string(WebKitWebView* view)>;

// Answers one request to the command scheme: a page's POST to <scheme>://localhost/<command> with
// the arguments as a JSON object.
// A caller at `local_origin` is one of the program's own pages.
void handle_command_request(const CommandRegistry& commands, WebKitURISchemeRequest* request,
                            const WindowLabelOf& window_label_of, std::string_view local_origin);

}  // namespace pelto
