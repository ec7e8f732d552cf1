#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pelto {

// Pages served by the shell itself.
struct LocalContext {
  bool operator==(const LocalContext&) const = default;
};

// Pages of other origins; `url` is a glob over the page's origin ("https://*.example.org"), or over
// its root address ("https://*.example.org/*").
struct RemoteContext {
  std::string url;
  bool operator==(const RemoteContext&) const = default;
};

using ExecutionContext = std::variant<LocalContext, RemoteContext>;

// Who may call a command: a grant applies when a window pattern matches the window label or a web
// view pattern matches the web view label, and the page fits the context.
struct Grant {
  std::vector<std::string> windows;
  std::vector<std::string> webviews;
  ExecutionContext context;
  // Names an entry of PermissionSet::scope() that the command checks its data against.
  std::optional<std::string> scope;
};

// Allowed and denied values of one scope, each a small JSON object whose meaning is the family's.
struct Scope {
  std::vector<nlohmann::json> allow;
  std::vector<nlohmann::json> deny;
};

// Facts about the calling page, all from the engine, none from the page.
struct Caller {
  std::string window;   // label of the window holding the web view
  std::string webview;  // label of the web view
  std::string origin;   // the page's origin; empty or "null" when unknown
  bool local = false;   // the page is on the shell's own origin
};

// Full command identifier "<family>.<command>" -> grants.
using CommandGrants = std::map<std::string, std::vector<Grant>, std::less<>>;

// Decides which page may call which native command. Built once, read-only afterwards.
class PermissionSet {
 public:
  // Reads
  //   { "allowed": { "<family>.<command>": [ <grant>, ... ], ... },
  //     "denied":  { same shape },
  //     "scopes":  { "<name>": { "allow": [ {...}, ... ], "deny": [ {...}, ... ] }, ... } }
  // where a grant is
  //   { "windows": ["<glob>", ...], "webviews": ["<glob>", ...],
  //     "context": "local" | { "remote": "<glob>" }, "scope": "<name>" }
  // Every top-level key is optional. A grant needs "context" and at least one window or web view
  // pattern; "scope" is optional. A family's scope is the entry named after the family. Throws
  // pelto::Error on a wrong type, an unknown key, a malformed identifier, a grant that can never
  // apply or one naming a scope that is not there.
  static PermissionSet from_json(const nlohmann::json& json);

  // nullopt when the call may go ahead, else the refusal text for the page.
  // A denied entry whose grant fits the caller refuses first; then an allowed entry needs one
  // grant that fits.
  std::optional<std::string> check(std::string_view identifier, const Caller& caller) const;

  const CommandGrants& allowed() const { return allowed_; }
  const CommandGrants& denied() const { return denied_; }

  // The scope of that name (a family name for a family's scope), or nullptr.
  const Scope* scope(std::string_view name) const;

 private:
  CommandGrants allowed_;
  CommandGrants denied_;
  std::map<std::string, Scope, std::less<>> scopes_;
};

// Whether one grant fits the caller.
bool grant_applies(const Grant& grant, const Caller& caller);

}  // namespace pelto
