/*
 * Reads typed arguments for one page command out of a JSON object. Each reader gets its entry
 * through value(), directly or by way of another reader, checks the JSON type and converts only
 * once the check has passed. A failed check ends in wrong(), which throws, so the code after it
 * can rely on the type.
 */
#include "core/bridge/command_args.hpp"

#include <limits>

#include "core/error.hpp"

namespace pelto {

const nlohmann::json& CommandArgs::value(std::string_view key) const {
  // Static because the function returns a reference; the other result points into args_ and lasts
  // only as long as that document.
  static const nlohmann::json absent;
  if (!args_.is_object()) return absent;
  auto it = args_.find(key);
  return it == args_.end() ? absent : *it;
}

std::string CommandArgs::string(std::string_view key) const {
  const auto& v = value(key);
  if (!v.is_string()) wrong(key, wording_ == ArgumentWording::plain ? "a string" : "text");
  return v.get<std::string>();
}

std::optional<std::string> CommandArgs::optional_string(std::string_view key) const {
  // Only absence or null gives nullopt; a value of another type still throws in string().
  if (!has(key)) return std::nullopt;
  return string(key);
}

std::vector<std::string> CommandArgs::strings(std::string_view key) const {
  const auto& v = value(key);
  if (!v.is_array()) wrong(key, "an array of strings");
  std::vector<std::string> result;
  for (const auto& item : v) {
    if (!item.is_string()) wrong(key, "an array of strings");
    result.push_back(item.get<std::string>());
  }
  return result;
}

bool CommandArgs::boolean(std::string_view key) const {
  const auto& v = value(key);
  if (!v.is_boolean()) wrong(key, "true or false");
  return v.get<bool>();
}

std::int64_t CommandArgs::integer(std::string_view key, std::int64_t min, std::int64_t max) const {
  const auto& v = value(key);
  // Compared as unsigned, so 9223372036854775808 is refused instead of wrapping to a negative
  // number. A max below zero rules out every unsigned value, and a min of zero or less needs no
  // test.
  if (v.is_number_unsigned()) {
    const auto n = v.get<std::uint64_t>();
    if (max >= 0 && n <= static_cast<std::uint64_t>(max) &&
        (min <= 0 || n >= static_cast<std::uint64_t>(min)))
      return static_cast<std::int64_t>(n);
  } else if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    if (n >= min && n <= max) return n;
  }
  wrong(key, "an integer from " + std::to_string(min) + " to " + std::to_string(max));
}

std::uint32_t CommandArgs::unsigned32(std::string_view key) const {
  return static_cast<std::uint32_t>(integer(key, 0, std::numeric_limits<std::uint32_t>::max()));
}

std::int32_t CommandArgs::signed32(std::string_view key) const {
  return static_cast<std::int32_t>(
      integer(key, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::vector<std::uint8_t> CommandArgs::bytes(std::string_view key) const {
  const auto& v = value(key);
  if (!v.is_array()) wrong(key, "an array of bytes");
  std::vector<std::uint8_t> result;
  result.reserve(v.size());
  for (const auto& item : v) {
    // The range is checked on 64 bits before narrowing, so 256 fails instead of becoming 0.
    if (!item.is_number_unsigned() || item.get<std::uint64_t>() > 255) wrong(key, "an array of bytes");
    result.push_back(static_cast<std::uint8_t>(item.get<std::uint64_t>()));
  }
  return result;
}

void CommandArgs::fail(std::string_view what) const {
  throw Error(std::string(command_) + ": " + std::string(what));
}

void CommandArgs::wrong(std::string_view key, std::string_view expected) const {
  if (wording_ == ArgumentWording::plain) fail("\"" + std::string(key) + "\" must be " + std::string(expected));
  // value() cannot tell these two apart: a key that is not there reports "missing", an explicit
  // null reports "got null".
  const bool absent = !args_.is_object() || !args_.contains(key);
  throw Error("invalid argument `" + std::string(key) + "` for command `" + std::string(command_) + "`: " +
              (absent ? std::string("missing") : "expected " + std::string(expected) + ", got " + value(key).dump()));
}

}  // namespace pelto
