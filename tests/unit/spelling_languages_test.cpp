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
  };
  for (const auto& c : cases) {
    bool asked = false;
    const auto installed = [&] {
      asked = true;
      return Names{"en_US"};
    };
    EXPECT_EQ(spelling_languages(c.names, installed), c.languages) << testing::PrintToString(c.names);
    // The user's own languages are kept even without a dictionary; the list is not looked up.
    EXPECT_FALSE(asked) << testing::PrintToString(c.names);
  }
}

// A locale without a language falls back to one installed dictionary, English first.
TEST(SpellingLanguages, LocaleWithoutALanguageTakesAnInstalledDictionaryEnglishFirst) {
  const struct {
    Names names;
    Names installed;
    Names languages;
  } cases[] = {
      {{"C.UTF-8", "C"}, {"de_DE", "en_GB", "en_US", "fr"}, {"en_US"}},
      {{"C"}, {"de_DE", "en_ZA", "en_AU", "fr"}, {"en_AU"}},
      {{"POSIX"}, {"fr_FR", "de_DE_frami", "de_DE"}, {"de_DE"}},
      {{"C.UTF-8", "C"}, {"es", "en"}, {"en"}},
      // "eng" is not English by its tag's language: it waits behind the English ones.
      {{}, {"eng", "en_CA"}, {"en_CA"}},
      {{"C.UTF-8", "C"}, {"", "nl"}, {"nl"}},
      {{"C.UTF-8", "C"}, {}, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(spelling_languages(c.names, [&] { return c.installed; }), c.languages)
        << testing::PrintToString(c.names) << " with " << testing::PrintToString(c.installed);
}

}  // namespace
}  // namespace pelto
