#include "core/view/external_link_prompt.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ExternalLinks, OnlyAddressesForTheUsersOwnAppsAreOfferedAndEveryOtherSchemeGoesNowhere) {
  using pelto::LinkDestination;
  const struct {
    const char* url;
    LinkDestination destination;
  } cases[] = {
      // Mail, a call, a text message, a place on a map.
      {"mailto:someone@example.invalid?subject=Hi", LinkDestination::other_app},
      {"MAILTO:someone@example.invalid", LinkDestination::other_app},
      {"tel:+1-555-0100", LinkDestination::other_app},
      {"sms:+15550100", LinkDestination::other_app},
      {"geo:60.17,24.94", LinkDestination::other_app},
      // Schemes of programs that act on what the page wrote, whatever handler the desktop has.
      {"ssh://root@127.0.0.1/", LinkDestination::nowhere},
      {"SSH://root@127.0.0.1/", LinkDestination::nowhere},
      {"smb://127.0.0.3/share", LinkDestination::nowhere},
      {"steam://run/440", LinkDestination::nowhere},
      {"magnet:?xt=urn:btih:abc", LinkDestination::nowhere},
      {"callto:+15550100", LinkDestination::nowhere},
      {"x-test-scheme+v1.2:anything", LinkDestination::nowhere},
      // Look-alikes of the offered ones are other schemes.
      {"mailto2:someone@example.invalid", LinkDestination::nowhere},
      {"tel.:123", LinkDestination::nowhere},
      // What the engine shows or runs itself.
      {"https://example.com/", LinkDestination::view},
      {"http://example.com/", LinkDestination::view},
      {"about:blank", LinkDestination::view},
      {"data:text/html,x", LinkDestination::view},
      {"blob:https://m.quenlo.com/1", LinkDestination::view},
      {"javascript:alert(1)", LinkDestination::view},
      {"file:///etc/passwd", LinkDestination::view},
      // The program's own schemes, which the navigation rules guard, are never handed out.
      {"quenlo://localhost/", LinkDestination::view},
      {"ipc://localhost/app.version", LinkDestination::view},
      {"asset://localhost/etc/passwd", LinkDestination::view},
      // No scheme at all: an address the engine resolves against the page.
      {"/relative/path", LinkDestination::view},
      {"1tel:123", LinkDestination::view},
      {"", LinkDestination::view},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(pelto::link_destination(c.url, "quenlo"), c.destination);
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
