/*
 * Reads the JSON arguments of the opener commands into plain values. The readers share
 * required_text and optional_text, which throw an Error naming the command and the key.
 */
#include "core/opener_args.hpp"

#include <string_view>

#include "core/error.hpp"

namespace pelto {
namespace {

Error bad_argument(std::string_view command, std::string_view key, std::string_view problem) {
  return Error("invalid argument `" + std::string(key) + "` for command `" + std::string(command) +
               "`: " + std::string(problem));
}

std::string required_text(const nlohmann::json& args, std::string_view command, const char* key) {
  // The key must be known to exist before args[key], which is undefined on a const object without
  // it.
  if (!args.is_object() || !args.contains(key)) throw bad_argument(command, key, "missing");
  const auto& value = args[key];
  if (!value.is_string()) throw bad_argument(command, key, "expected text, got " + value.dump());
  return value.get<std::string>();
}

std::optional<std::string> optional_text(const nlohmann::json& args, std::string_view command,
                                         const char* key) {
  // Null counts as not given here; any other value that is not text still throws in required_text.
  if (!args.is_object() || !args.contains(key) || args[key].is_null()) return std::nullopt;
  return required_text(args, command, key);
}

}  // namespace

OpenRequest read_open_url_args(const nlohmann::json& args) {
  constexpr std::string_view command = "opener.open_url";
  // Braced values are evaluated left to right, so a bad "url" is reported before a bad "with".
  return {required_text(args, command, "url"), optional_text(args, command, "with")};
}

OpenRequest read_open_path_args(const nlohmann::json& args) {
  constexpr std::string_view command = "opener.open_path";
  return {required_text(args, command, "path"), optional_text(args, command, "with")};
}

std::string read_reveal_args(const nlohmann::json& args) {
  return required_text(args, "opener.reveal_item_in_dir", "path");
}

}  // namespace pelto
