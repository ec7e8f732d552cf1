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
  void add(std::string command, CommandHandler handler);
  void set_judge(CommandJudge judge) { judge_ = std::move(judge); }
  void dispatch(std::string_view command, const nlohmann::json& args, const Caller& caller, Reply reply) const;

 private:
  std::map<std::string, CommandHandler, std::less<>> handlers_;
  CommandJudge judge_;
};

// `value` as compact JSON text for a page; text that is not UTF-8 is replaced, never refused.
std::string page_json(const nlohmann::json& value);

// Runs `work` on a worker thread; its Reply may be settled there.
void run_on_worker(std::function<void()> work);

}  // namespace pelto
