/*
 * Reads the opener commands' JSON arguments into plain values, each reader going through one
 * helper that fixes the detailed error wording.
 */
#include "core/services/link_opener.hpp"

#include "core/bridge/command_args.hpp"

namespace pelto {
namespace {

CommandArgs reader(std::string_view command, const nlohmann::json& args) {
  return CommandArgs(command, args, ArgumentWording::detailed);
}

}  // namespace

OpenRequest read_open_url_args(const nlohmann::json& args) {
  const auto a = reader("opener.open_url", args);
  // Braces evaluate left to right, so "url" is read, and can fail, before "with".
  return {a.string("url"), a.optional_string("with")};
}

OpenRequest read_open_path_args(const nlohmann::json& args) {
  const auto a = reader("opener.open_path", args);
  return {a.string("path"), a.optional_string("with")};
}

std::string read_reveal_args(const nlohmann::json& args) { return reader("opener.reveal_item_in_dir", args).string("path"); }

}  // namespace pelto
