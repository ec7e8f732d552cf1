// The permission set reader and the decision on a call. Input: the command identifier, the caller's
// window label and its origin on the first three lines, the permission set as JSON after them.
#include "core/error.hpp"
#include "core/permissions.hpp"
#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [identifier, after_identifier] = fuzz::first_line(fuzz::text_of(data, size));
  const auto [window, after_window] = fuzz::first_line(after_identifier);
  const auto [origin, set_text] = fuzz::first_line(after_window);
  const auto value = fuzz::json_of(set_text);
  if (!value) return 0;
  try {
    const pelto::PermissionSet set = pelto::PermissionSet::from_json(*value);
    for (const bool local : {false, true}) {
      const pelto::Caller caller{std::string(window), "main", std::string(origin), local};
      const auto refusal = set.check(identifier, caller);
      if (!set.allowed().contains(identifier)) {
        fuzz::require(refusal.has_value(), "an ungranted command is refused");
      }
    }
  } catch (const pelto::Error&) {
  }
  return 0;
}
