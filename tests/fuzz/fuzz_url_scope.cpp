// The link opener's URL scope and the origin of a URL. Input: the URL on the first line, a scope value
// (or an array of them) as JSON after it. A denied URL is refused whatever is allowed.
#include <string>

#include "core/error.hpp"
#include "core/url_origin.hpp"
#include "core/url_scope.hpp"
#include "fuzz_input.hpp"

using nlohmann::json;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [url, rest] = fuzz::first_line(fuzz::text_of(data, size));
  const std::string origin = pelto::url_origin(url);
  fuzz::require(pelto::url_origin(origin) == origin, "an origin is its own origin");

  if (const auto value = fuzz::json_of(rest)) {
    pelto::Scope scope;
    if (value->is_array()) {
      scope.allow.assign(value->begin(), value->end());
    } else {
      scope.allow.push_back(*value);
    }
    try {
      const auto read = pelto::UrlScope::from_scopes({&scope});
      (void)read.check(url, std::nullopt);
      (void)read.check(url, "program");
    } catch (const pelto::Error&) {
    }
  }

  const pelto::Scope denied{{json{{"url", "*"}, {"program", true}}}, {json{{"url", fuzz::glob_escaped(url)}}}};
  const auto deny_wins = pelto::UrlScope::from_scopes({&denied, nullptr});
  fuzz::require(deny_wins.check(url, std::nullopt).has_value(), "a denied URL is refused");
  const pelto::Scope allowed{{json{{"url", fuzz::glob_escaped(url)}}}, {}};
  const auto exact = pelto::UrlScope::from_scopes({&allowed});
  fuzz::require(!exact.check(url, std::nullopt).has_value(), "an allowed URL is opened");
  fuzz::require(exact.check(url, "program").has_value(), "not with a program the scope does not name");
  return 0;
}
