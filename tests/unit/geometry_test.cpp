/*
 * Checks how doubles are rounded to unsigned extents and signed coordinates, and which JSON values
 * are read as doubles. One table feeds both conversions, so a row shows where they part: -2.5
 * gives extent 0 but coordinate -3.
 */
#include "core/geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <ostream>
#include <vector>

#include "core/store_text.hpp"

namespace {

using nlohmann::json;

constexpr auto kU32Max = std::numeric_limits<std::uint32_t>::max();
constexpr auto kI32Max = std::numeric_limits<std::int32_t>::max();
constexpr auto kI32Min = std::numeric_limits<std::int32_t>::min();

TEST(GeometryConversion, RoundsHalvesAwayFromZeroAndSaturates) {
  struct Case {
    double value;
    std::uint32_t extent;
    std::int32_t coordinate;
  };
  // Limits are tested on both sides of a half: 2147483647.4 rounds down to the largest signed
  // value, while 2147483647.5 becomes 2147483648, which fits the extent but saturates the
  // coordinate.
  const Case cases[] = {
      {412.5, 413, 413},
      {412.4, 412, 412},
      {2.5, 3, 3},
      {-2.5, 0, -3},
      {-3.5, 0, -4},
      {-5, 0, -5},
      {0.49999999999999994, 0, 0},  // adding 0.5 and flooring would give 1
      {-0.4, 0, 0},
      {1e10, kU32Max, kI32Max},
      {-1e10, 0, kI32Min},
      {4294967295.4, kU32Max, kI32Max},
      {4294967294.4, 4294967294u, kI32Max},
      {2147483647.4, 2147483647u, kI32Max},
      {2147483647.5, 2147483648u, kI32Max},
      {-2147483648.4, 0, kI32Min},
      {-2147483648.5, 0, kI32Min},
      {-2147483647.4, 0, -2147483647},
      {std::numeric_limits<double>::infinity(), kU32Max, kI32Max},
      {-std::numeric_limits<double>::infinity(), 0, kI32Min},
      {std::nan(""), 0, 0},
  };
  for (const auto& c : cases) {
    // Seventeen digits keep 0.49999999999999994 from being printed as 0.5.
    SCOPED_TRACE(testing::Message() << std::setprecision(17) << c.value);
    EXPECT_EQ(pelto::to_physical_extent(c.value), c.extent);
    EXPECT_EQ(pelto::to_physical_coordinate(c.value), c.coordinate);
  }
}

TEST(GeometryConversion, TakesEveryNumberFormAsADouble) {
  EXPECT_EQ(pelto::number_as_double(json(std::uint64_t{412})), 412.0);
  // A double cannot hold 2^64 - 1, so the nearest one, 2^64, is expected.
  EXPECT_EQ(pelto::number_as_double(json(std::numeric_limits<std::uint64_t>::max())), 18446744073709551616.0);
  EXPECT_EQ(pelto::number_as_double(json(std::int64_t{-7})), -7.0);
  EXPECT_EQ(pelto::number_as_double(json(0.25)), 0.25);
  // Text is not parsed and a boolean is not taken as 0 or 1.
  for (const json& other : {json(nullptr), json(true), json("1"), json::array({1}), json::object()}) {
    EXPECT_FALSE(pelto::number_as_double(other).has_value()) << other;
  }
}

}  // namespace
