/*
 * Checks how prefers_dark reads a setting: 1 is dark, 2 is not, and 0, 3 and 0xffffffff state no
 * preference.
 */
#include "core/desktop/color_scheme.hpp"

#include <gtest/gtest.h>

namespace pelto {
namespace {

TEST(ColorScheme, OnlyAStatedPreferenceOverridesTheToolkitsTheme) {
  const std::pair<unsigned, std::optional<bool>> cases[] = {
      {0, std::nullopt}, {1, true}, {2, false}, {3, std::nullopt}, {0xffffffff, std::nullopt}};
  for (const auto& [value, dark] : cases) EXPECT_EQ(prefers_dark(value), dark) << value;
}

}  // namespace
}  // namespace pelto
