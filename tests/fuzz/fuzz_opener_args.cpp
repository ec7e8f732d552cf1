// The link opener's argument readers: any JSON is read or refused with pelto::Error, and what is read
// is exactly what the page sent.
#include "core/error.hpp"
#include "core/services/link_opener.hpp"
#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto args = fuzz::json_of(fuzz::text_of(data, size));
  if (!args) return 0;
  try {
    const pelto::OpenRequest request = pelto::read_open_url_args(*args);
    fuzz::require(args->at("url") == request.target, "the URL is the one sent");
  } catch (const pelto::Error&) {
  }
  try {
    const pelto::OpenRequest request = pelto::read_open_path_args(*args);
    fuzz::require(args->at("path") == request.target, "the path is the one sent");
    if (request.program) fuzz::require(args->at("with") == *request.program, "the program is the one sent");
  } catch (const pelto::Error&) {
  }
  try {
    const std::string path = pelto::read_reveal_args(*args);
    fuzz::require(args->at("path") == path, "the path to reveal is the one sent");
  } catch (const pelto::Error&) {
  }
  return 0;
}
