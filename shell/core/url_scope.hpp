#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/permissions.hpp"

namespace pelto {

// Which program a URL may be opened with.
struct ProgramCriterion {
  enum class Kind {
    default_handler,  // only calls that name no program
    any,              // calls with or without a program
    named,            // only calls naming exactly `name`
  };
  Kind kind = Kind::default_handler;
  std::string name;

  bool matches(std::optional<std::string_view> program) const;
};

struct UrlScopeEntry {
  std::string url;  // glob over the whole URL text
  ProgramCriterion program;
};

// The URLs the link opener may hand to the system: deny entries win over allow entries.
class UrlScope {
 public:
  UrlScope() = default;

  // Joins the scopes' values into one allow and one deny list; null scopes are skipped. A value is
  //   { "url": "<glob>" }                      opened with the default handler only
  //   { "url": "<glob>", "program": "<name>" } opened with that program only
  //   { "url": "<glob>", "program": true }     either way
  // ("program": false is the same as leaving it out). Throws pelto::Error on any other shape.
  static UrlScope from_scopes(std::initializer_list<const Scope*> scopes);

  // nullopt when `url` may be opened (with `program`, when one is named), else the refusal text.
  std::optional<std::string> check(std::string_view url, std::optional<std::string_view> program) const;

 private:
  std::vector<UrlScopeEntry> allow_;
  std::vector<UrlScopeEntry> deny_;
};

}  // namespace pelto
