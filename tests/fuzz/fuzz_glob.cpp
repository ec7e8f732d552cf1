// Glob matching: any pattern against any text ends (libFuzzer's time limit catches a blow-up), and a
// text matches itself written as a pattern with every special character escaped.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "core/glob.hpp"
#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string pattern = input.ConsumeRandomLengthString(256);
  const std::string text = input.ConsumeRemainingBytesAsString();
  const bool matched = pelto::glob_match(pattern, text);
  fuzz::require(pelto::glob_match(pattern, text) == matched, "matching is deterministic");
  fuzz::require(pelto::glob_match(fuzz::glob_escaped(text), text), "an escaped text matches itself");
  fuzz::require(pelto::glob_match("*", text), "\"*\" matches everything");
  // A pattern's last backslash with nothing after it is a plain backslash; a "*" after it would be
  // escaped instead.
  const auto last_other = pattern.find_last_not_of('\\');
  const bool open_escape = (pattern.size() - (last_other == std::string::npos ? 0 : last_other + 1)) % 2 == 1;
  if (matched && !open_escape)
    fuzz::require(pelto::glob_match(pattern + "*", text), "a trailing \"*\" also matches nothing");
  return 0;
}
