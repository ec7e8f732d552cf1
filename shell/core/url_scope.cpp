/*
 * Turns the JSON values of permission scopes into allow and deny lists and checks URLs against
 * them. Entries are validated while the lists are built, so a check only has to compare. A URL
 * passes when no deny entry matches and at least one allow entry does, which means an empty scope
 * refuses everything.
 */
#include "core/url_scope.hpp"

#include <algorithm>
#include <utility>

#include "core/error.hpp"
#include "core/glob.hpp"

namespace pelto {
namespace {

UrlScopeEntry read_entry(const nlohmann::json& value) {
  const auto malformed = [&]() {
    return Error("URL scope: " + value.dump() +
                 " is not {\"url\": \"<glob>\"} with an optional \"program\" name or boolean");
  };
  if (!value.is_object() || !value.contains("url") || !value["url"].is_string()) throw malformed();
  UrlScopeEntry entry;
  entry.url = value["url"].get<std::string>();
  // An unknown key is an error, so a misspelt "program" cannot quietly become an entry for the
  // default handler.
  for (const auto& [key, field] : value.items()) {
    if (key == "url") continue;
    if (key != "program") throw malformed();
    if (field.is_string()) {
      entry.program = {ProgramCriterion::Kind::named, field.get<std::string>()};
    } else if (field.is_boolean()) {
      const bool any = field.get<bool>();
      entry.program.kind = any ? ProgramCriterion::Kind::any : ProgramCriterion::Kind::default_handler;
    } else {
      throw malformed();
    }
  }
  return entry;
}

bool any_entry_matches(const std::vector<UrlScopeEntry>& entries, std::string_view url,
                       std::optional<std::string_view> program) {
  // Program and glob must match within the same entry; a program from one entry never combines
  // with the glob of another.
  return std::any_of(entries.begin(), entries.end(), [&](const UrlScopeEntry& entry) {
    return entry.program.matches(program) && glob_match(entry.url, url);
  });
}

}  // namespace

bool ProgramCriterion::matches(std::optional<std::string_view> program) const {
  switch (kind) {
    case Kind::default_handler:
      // This holds for deny entries too: one without "program" does not stop a call that names a
      // program, which takes "program": true or that program's name.
      return !program.has_value();
    case Kind::any:
      return true;
    case Kind::named:
      return program.has_value() && *program == name;
  }
  return false;
}

UrlScope UrlScope::from_scopes(std::initializer_list<const Scope*> scopes) {
  UrlScope result;
  for (const Scope* scope : scopes) {
    if (scope == nullptr) continue;
    // A malformed value throws out of the whole function, so no partly filled scope is returned.
    for (const auto& value : scope->allow) result.allow_.push_back(read_entry(value));
    for (const auto& value : scope->deny) result.deny_.push_back(read_entry(value));
  }
  return result;
}

std::optional<std::string> UrlScope::check(std::string_view url,
                                           std::optional<std::string_view> program) const {
  if (!any_entry_matches(deny_, url, program) && any_entry_matches(allow_, url, program)) {
    return std::nullopt;
  }
  std::string refusal = "Not allowed to open url " + std::string(url);
  if (program) refusal += " with " + std::string(*program);
  return refusal;
}

}  // namespace pelto
