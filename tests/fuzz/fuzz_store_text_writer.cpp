// The state file writer on values made in memory (strings of any bytes, any numbers): its output is
// always a file the strict reader takes, and the same map when every string was UTF-8.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <string>

#include "core/store_text.hpp"
#include "fuzz_input.hpp"

namespace {

using nlohmann::json;

// A value from the fuzzer's bytes; `exact` turns false when it holds something JSON text cannot
// carry as it is (bytes that are not UTF-8, a number that is not finite).
json make_value(FuzzedDataProvider& input, int depth, bool& exact) {
  const int kind = input.ConsumeIntegralInRange(0, depth > 6 ? 5 : 7);
  switch (kind) {
    case 0:
      return nullptr;
    case 1:
      return input.ConsumeBool();
    case 2:
      return input.ConsumeIntegral<std::int64_t>();
    case 3:
      return input.ConsumeIntegral<std::uint64_t>();
    case 4: {
      const double number = input.ConsumeFloatingPoint<double>();
      if (!std::isfinite(number)) exact = false;
      return number;
    }
    case 5: {
      std::string text = input.ConsumeRandomLengthString(64);
      if (!fuzz::is_utf8(text)) exact = false;
      return text;
    }
    case 6: {
      json array = json::array();
      const int count = input.ConsumeIntegralInRange(0, 4);
      for (int i = 0; i < count; ++i) array.push_back(make_value(input, depth + 1, exact));
      return array;
    }
    default: {
      json object = json::object();
      const int count = input.ConsumeIntegralInRange(0, 4);
      for (int i = 0; i < count; ++i) {
        std::string key = input.ConsumeRandomLengthString(16);
        if (!fuzz::is_utf8(key)) exact = false;
        object[key] = make_value(input, depth + 1, exact);
      }
      return object;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  bool exact = true;
  json map = json::object();
  while (input.remaining_bytes() > 0 && map.size() < 8) {
    std::string key = input.ConsumeRandomLengthString(16);
    if (!fuzz::is_utf8(key)) exact = false;
    map[key] = make_value(input, 0, exact);
  }
  const std::string written = pelto::to_store_text(map);
  fuzz::require(fuzz::is_utf8(written), "the file is UTF-8");
  const auto loaded = pelto::parse_store_text(written);
  fuzz::require(loaded.has_value(), "the strict reader takes what the writer wrote");
  if (exact) fuzz::require(*loaded == map, "the file holds the map");
  return 0;
}
