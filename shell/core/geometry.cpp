/*
 * Turns JSON numbers into doubles and doubles into pixel values, clamping before each narrowing
 * cast because casting an out-of-range double to an integer is undefined.
 */
#include "core/geometry.hpp"

#include <cmath>
#include <limits>

namespace pelto {

std::optional<double> number_as_double(const nlohmann::json& value) {
  // Tested first: is_number_integer() is also true for unsigned values, and 2^63 or more would not
  // fit int64.
  if (value.is_number_unsigned()) return static_cast<double>(value.get<std::uint64_t>());
  if (value.is_number_integer()) return static_cast<double>(value.get<std::int64_t>());
  if (value.is_number_float()) return value.get<double>();
  return std::nullopt;
}

std::uint32_t to_physical_extent(double value) {
  const double rounded = std::round(value);
  if (!(rounded > 0)) return 0;  // also NaN
  if (rounded >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())) {
    return std::numeric_limits<std::uint32_t>::max();
  }
  return static_cast<std::uint32_t>(rounded);
}

std::int32_t to_physical_coordinate(double value) {
  const double rounded = std::round(value);
  // NaN fails both range comparisons below, so without this test it would reach the cast.
  if (std::isnan(rounded)) return 0;
  if (rounded <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  if (rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(rounded);
}

}  // namespace pelto
