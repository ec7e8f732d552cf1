#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelto {

// How a command family words a bad argument; pages see these texts.
enum class ArgumentWording {
  // <command>: "<key>" must be <what>
  plain,
  // invalid argument `<key>` for command `<command>`: missing | expected <what>, got <value>
  detailed,
};

// A page's arguments to one command. An absent key and a key whose value is null both read as
// "not given": optional readers answer nothing, required ones fail. Every reader throws
// pelto::Error naming the command and the argument; the bridge hands that text to the page as the
// rejection.
class CommandArgs {
 public:
  CommandArgs(std::string_view command, const nlohmann::json& args, ArgumentWording wording = ArgumentWording::plain)
      : command_(command), args_(args), wording_(wording) {}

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
  ArgumentWording wording_;
};

}  // namespace pelto
