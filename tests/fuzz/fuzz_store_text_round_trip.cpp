// The state file reader and writer: a file that loads, written and loaded again, gives the same map,
// and writing that map again gives the same text.
#include "core/store_text.hpp"
#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto loaded = pelto::parse_store_text(fuzz::text_of(data, size));
  if (!loaded) return 0;
  fuzz::require(loaded->is_object(), "only an object loads");
  const std::string written = pelto::to_store_text(*loaded);
  const auto again = pelto::parse_store_text(written);
  fuzz::require(again.has_value(), "the written text loads");
  fuzz::require(*again == *loaded, "the written text loads as the same map");
  fuzz::require(pelto::to_store_text(*again) == written, "writing the reloaded map gives the same text");
  return 0;
}
