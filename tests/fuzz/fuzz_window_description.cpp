// The window description reader: any text is read or refused with pelto::Error, nothing else.
#include "core/error.hpp"
#include "core/window_description.hpp"
#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::text_of(data, size);
  try {
    const pelto::WindowDescription first = pelto::parse_window_description(text);
    fuzz::require(pelto::parse_window_description(text) == first, "reading the same text twice agrees");
  } catch (const pelto::Error&) {
  }
  return 0;
}
