/*
 * Turns a JSON permission document into grant lists per command and named scopes, then decides for
 * each call whether a caller fits them. PermissionSet::from_json hands each section down through
 * the readers, which carry a text path such as allowed["fs.read"][0].context so that an error
 * names the exact spot. The first problem throws, so a half-read set never gets out. Afterwards
 * check looks only at the finished maps, the denied one first, and leaves the matching of labels
 * and page origin to grant_applies. It does not test the call's data against a scope; a command
 * gets that scope through scope().
 */
#include "core/permissions.hpp"

#include <algorithm>
#include <utility>

#include "core/error.hpp"
#include "core/glob.hpp"

namespace pelto {
namespace {

using nlohmann::json;

// Being noreturn lets read_context end in this call without returning a value.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw Error("permission set: " + where + " " + what);
}

void reject_unknown_keys(const json& object, const std::string& where,
                         std::initializer_list<std::string_view> known) {
  for (const auto& [key, value] : object.items()) {
    // A misspelt key, say "webview" for "webviews", stops the load here instead of leaving the
    // grant quietly different from what was written.
    if (std::find(known.begin(), known.end(), key) == known.end()) {
      fail(where, "has an unknown key \"" + key + "\"");
    }
  }
}

// An empty array is accepted and gives an empty list; read_grant decides whether the grant as a
// whole still names somebody.
std::vector<std::string> read_patterns(const json& value, const std::string& where) {
  if (!value.is_array()) fail(where, "must be an array of glob patterns");
  std::vector<std::string> patterns;
  for (const auto& item : value) {
    if (!item.is_string()) fail(where, "must be an array of glob patterns");
    patterns.push_back(item.get<std::string>());
  }
  return patterns;
}

ExecutionContext read_context(const json& value, const std::string& where) {
  if (value == "local") return LocalContext{};
  // The size test refuses extra keys beside "remote", the job reject_unknown_keys does for the
  // other objects.
  if (value.is_object() && value.size() == 1 && value.contains("remote") && value["remote"].is_string()) {
    return RemoteContext{value["remote"].get<std::string>()};
  }
  fail(where, "must be \"local\" or {\"remote\": \"<url glob>\"}");
}

Grant read_grant(const json& value, const std::string& where) {
  if (!value.is_object()) fail(where, "must be an object");
  reject_unknown_keys(value, where, {"windows", "webviews", "context", "scope"});
  Grant grant;
  if (value.contains("windows")) grant.windows = read_patterns(value["windows"], where + ".windows");
  if (value.contains("webviews")) grant.webviews = read_patterns(value["webviews"], where + ".webviews");
  // Catches absent keys and empty arrays alike, since both leave the lists empty.
  if (grant.windows.empty() && grant.webviews.empty()) fail(where, "names no window and no web view");
  // A default Grant holds LocalContext, the variant's first alternative, so without this test a
  // forgotten context would silently mean local pages.
  if (!value.contains("context")) fail(where, "has no context");
  grant.context = read_context(value["context"], where + ".context");
  if (value.contains("scope")) {
    if (!value["scope"].is_string()) fail(where + ".scope", "must be a scope name");
    grant.scope = value["scope"].get<std::string>();
  }
  return grant;
}

bool is_identifier(std::string_view id) {
  const auto dot = id.find('.');
  // Only the first dot counts: "fs.read" and "fs.read.all" pass, while "fs", ".read" and "fs."
  // fail.
  return dot != std::string_view::npos && dot != 0 && dot + 1 != id.size();
}

CommandGrants read_commands(const json& value, const std::string& where) {
  if (!value.is_object()) fail(where, "must be an object");
  CommandGrants commands;
  for (const auto& [id, grants] : value.items()) {
    const std::string entry = where + "[\"" + id + "\"]";
    if (!is_identifier(id)) fail(entry, "is not a \"<family>.<command>\" identifier");
    if (!grants.is_array()) fail(entry, "must be an array of grants");
    // The entry is created before its grants are read, so a command with an empty array still
    // shows in the map but applies to nobody.
    std::vector<Grant>& list = commands[id];
    for (std::size_t i = 0; i < grants.size(); ++i) {
      list.push_back(read_grant(grants[i], entry + "[" + std::to_string(i) + "]"));
    }
  }
  return commands;
}

std::vector<json> read_scope_values(const json& value, const std::string& where) {
  if (!value.is_array()) fail(where, "must be an array of objects");
  std::vector<json> values;
  for (const auto& item : value) {
    if (!item.is_object()) fail(where, "must be an array of objects");
    values.push_back(item);
  }
  return values;
}

Scope read_scope(const json& value, const std::string& where) {
  if (!value.is_object()) fail(where, "must be an object");
  reject_unknown_keys(value, where, {"allow", "deny"});
  Scope scope;
  if (value.contains("allow")) scope.allow = read_scope_values(value["allow"], where + ".allow");
  if (value.contains("deny")) scope.deny = read_scope_values(value["deny"], where + ".deny");
  return scope;
}

// An empty list matches nothing, so a grant that lists only web views is not widened by its
// missing window patterns.
bool any_matches(const std::vector<std::string>& patterns, std::string_view label) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const std::string& pattern) { return glob_match(pattern, label); });
}

bool context_applies(const ExecutionContext& context, const Caller& caller) {
  if (std::holds_alternative<LocalContext>(context)) return caller.local;
  // An unknown origin is refused before any glob is tried, so even a pattern that matches
  // everything cannot let it in.
  if (caller.local || caller.origin.empty() || caller.origin == "null") return false;
  const std::string& pattern = std::get<RemoteContext>(context).url;
  return glob_match(pattern, caller.origin) || glob_match(pattern, caller.origin + "/");
}

bool some_grant_applies(const CommandGrants& commands, std::string_view identifier, const Caller& caller) {
  const auto found = commands.find(identifier);
  // An unlisted command has no fitting grant: in the denied map that refuses nothing, in the
  // allowed map it means refusal.
  if (found == commands.end()) return false;
  return std::any_of(found->second.begin(), found->second.end(),
                     [&](const Grant& grant) { return grant_applies(grant, caller); });
}

}  // namespace

bool grant_applies(const Grant& grant, const Caller& caller) {
  const bool caller_named =
      any_matches(grant.windows, caller.window) || any_matches(grant.webviews, caller.webview);
  return caller_named && context_applies(grant.context, caller);
}

PermissionSet PermissionSet::from_json(const json& value) {
  if (!value.is_object()) fail("root", "must be an object");
  reject_unknown_keys(value, "root", {"allowed", "denied", "scopes"});
  PermissionSet set;
  if (value.contains("allowed")) set.allowed_ = read_commands(value["allowed"], "allowed");
  if (value.contains("denied")) set.denied_ = read_commands(value["denied"], "denied");
  if (value.contains("scopes")) {
    const json& scopes = value["scopes"];
    if (!scopes.is_object()) fail("scopes", "must be an object");
    for (const auto& [name, scope] : scopes.items()) {
      set.scopes_.emplace(name, read_scope(scope, "scopes[\"" + name + "\"]"));
    }
  }
  // Runs once every section is read, because grants are read before the scopes they name. Denied
  // grants are held to the same rule as allowed ones.
  for (const CommandGrants* commands : {&set.allowed_, &set.denied_}) {
    for (const auto& [id, grants] : *commands) {
      for (const Grant& grant : grants) {
        if (grant.scope && set.scope(*grant.scope) == nullptr) {
          fail("command \"" + id + "\"", "names the missing scope \"" + *grant.scope + "\"");
        }
      }
    }
  }
  return set;
}

std::optional<std::string> PermissionSet::check(std::string_view identifier, const Caller& caller) const {
  const bool permitted =
      !some_grant_applies(denied_, identifier, caller) && some_grant_applies(allowed_, identifier, caller);
  if (permitted) return std::nullopt;
  // A denied command and one never allowed give the same text, so the page cannot tell which rule
  // refused it.
  return "Command " + std::string(identifier) + " not allowed by ACL";
}

// The pointer leads into this set's own map and must not outlive the set.
const Scope* PermissionSet::scope(std::string_view name) const {
  const auto found = scopes_.find(name);
  return found == scopes_.end() ? nullptr : &found->second;
}

}  // namespace pelto
