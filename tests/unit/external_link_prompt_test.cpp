#include "core/view/external_link_prompt.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ExternalLinks, OnlySchemesOfOtherProgramsAreOffered) {
  const struct {
    const char* url;
    bool offered;
  } cases[] = {
      {"mailto:someone@example.invalid?subject=Hi", true},
      {"tel:+1-555-0100", true},
      {"MAILTO:someone@example.invalid", true},
      {"sms:+15550100", true},
      {"geo:60.17,24.94", true},
      {"magnet:?xt=urn:btih:abc", true},
      // What the engine shows or runs itself.
      {"https://example.com/", false},
      {"http://example.com/", false},
      {"about:blank", false},
      {"data:text/html,x", false},
      {"blob:https://m.quenlo.com/1", false},
      {"javascript:alert(1)", false},
      // The user's files and the program's own schemes are never handed out.
      {"file:///etc/passwd", false},
      {"FILE:///etc/passwd", false},
      {"quenlo://localhost/", false},
      {"ipc://localhost/app.version", false},
      {"asset://localhost/etc/passwd", false},
      // No scheme at all.
      {"/relative/path", false},
      {"1tel:123", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(pelto::offered_to_other_apps(c.url, "quenlo"), c.offered);
  }
}

TEST(ExternalLinks, LongAddressesAreCutAtACharacter) {
  EXPECT_EQ(pelto::address_for_prompt("tel:+1-555-0100", 15), "tel:+1-555-0100");
  EXPECT_EQ(pelto::address_for_prompt("tel:+1-555-01001", 15), "tel:+1-555-010…");
  // Characters, not bytes: "ä" and "€" take two and three.
  EXPECT_EQ(pelto::address_for_prompt("abcdä€xyz", 6), "abcdä…");
  // Bytes that are no UTF-8 are not passed on as they are.
  EXPECT_EQ(pelto::address_for_prompt("sms:\xff", 10), "sms:\xEF\xBF\xBD");
}

}  // namespace
