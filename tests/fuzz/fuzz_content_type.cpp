// Content types of local pages. Input: the requested path on the first line, the content after it.
#include "core/bridge/content_type.hpp"
#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [path, content] = fuzz::first_line(fuzz::text_of(data, size));
  const auto sniffed = pelto::sniff_content_type(content);
  fuzz::require(pelto::sniff_content_type(content) == sniffed, "sniffing is deterministic");
  if (sniffed) fuzz::require(*sniffed != "text/plain", "plain text is never announced");
  const std::string_view type = pelto::content_type_for(path, content);
  fuzz::require(!type.empty(), "every file has a type");
  if (path.ends_with(".svg")) {
    fuzz::require(type == "image/svg+xml", "an .svg path is typed by its extension");
  }
  return 0;
}
