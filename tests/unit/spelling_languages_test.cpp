#include "core/spelling_languages.hpp"

#include <gtest/gtest.h>

namespace pelto {
namespace {

using Names = std::vector<std::string>;

TEST(SpellingLanguages, FollowTheLocaleWithoutEncodingsModifiersOrTheCLocale) {
  const struct {
    Names names;
    Names languages;
  } cases[] = {
      {{"de_DE.UTF-8", "de_DE", "de.UTF-8", "de", "C"}, {"de_DE", "de"}},
      {{"en_GB.UTF-8", "en_GB", "en.UTF-8", "en", "fr_FR", "fr", "C"}, {"en_GB", "en", "fr_FR", "fr"}},
      {{"sr_RS.UTF-8@latin", "sr_RS@latin", "sr_RS", "sr", "C"}, {"sr_RS", "sr"}},
      {{"C.UTF-8", "C"}, {}},
      {{"POSIX"}, {}},
      {{}, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(spelling_languages(c.names), c.languages) << testing::PrintToString(c.names);
}

}  // namespace
}  // namespace pelto
