#include "core/view/unread_count.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace {

struct Case {
  std::string_view title;
  std::optional<std::uint32_t> count;
};

TEST(TitleUnreadCount, ReadsTheLeadingCountOnly) {
  const Case cases[] = {
      {"Quenlo", std::nullopt},
      {"", std::nullopt},
      {"(0) Quenlo", 0},
      {"(0)", 0},
      {"(3) Quenlo", 3},
      {"(12) New replies · Quenlo", 12},
      {"(99+) Quenlo", 99},
      {"(007) Quenlo", 7},
      {"(4294967295) Quenlo", 4294967295u},
      {"(4294967296) Quenlo", std::nullopt},
      {"(99999999999999999999999) Quenlo", std::nullopt},
      {"() Quenlo", std::nullopt},
      {"(+) Quenlo", std::nullopt},
      {"(-3) Quenlo", std::nullopt},
      {"(3 Quenlo", std::nullopt},
      {"(3)Quenlo", std::nullopt},
      {"(three) Quenlo", std::nullopt},
      {" (3) Quenlo", std::nullopt},
      {"Quenlo (3)", std::nullopt},
      {"(3", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(pelto::title_unread_count(c.title), c.count) << c.title;
}

}  // namespace
