#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelto {

// A page's arguments to one command. Every reader throws pelto::Error naming the command and the
// argument; the bridge hands that text to the page as the rejection.
class CommandArgs {
 public:
  CommandArgs(std::string_view command, const nlohmann::json& args) : command_(command), args_(args) {}

  // The value under `key`, or null when it is absent.
  const nlohmann::json& value(std::string_view key) const;
  bool has(std::string_view key) const { return !value(key).is_null(); }

  std::string string(std::string_view key) const;
  std::optional<std::string> optional_string(std::string_view key) const;
  std::vector<std::string> strings(std::string_view key) const;
  bool boolean(std::string_view key) const;
  std::int64_t integer(std::string_view key, std::int64_t min, std::int64_t max) const;
  std::uint32_t unsigned32(std::string_view key) const;
  std::int32_t signed32(std::string_view key) const;
  std::vector<std::uint8_t> bytes(std::string_view key) const;

  [[noreturn]] void fail(std::string_view what) const;

 private:
  [[noreturn]] void wrong(std::string_view key, std::string_view expected) const;

  std::string_view command_;
  const nlohmann::json& args_;
};

}  // namespace pelto
