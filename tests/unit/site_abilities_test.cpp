#include "core/bridge/site_abilities.hpp"

#include <gtest/gtest.h>

TEST(SiteAbilities, OnlyTheSiteInItsOwnPages) {
  constexpr const char* site = "https://m.quenlo.com";
  constexpr const char* local = "quenlo://localhost";
  const struct {
    const char* frame;
    const char* top;
    bool gets;
  } cases[] = {
      {site, site, true},
      {"https://evil.example", site, false},     // another site's frame in a site page
      {site, "https://evil.example", false},     // a site frame in another site's page
      {"https://www.quenlo.com", site, false},   // the same site, another origin: as for permissions
      {"http://m.quenlo.com", site, false},      // the site's host over plain http
      {"https://m.quenlo.com:444", site, false},
      {"", site, false},                         // about:blank, data:, srcdoc
      {local, local, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pelto::frame_gets_site_abilities(c.frame, c.top, site, local), c.gets) << c.frame << " in " << c.top;
  EXPECT_FALSE(pelto::frame_gets_site_abilities("", "", "", local)) << "no site origin known yet";
  EXPECT_FALSE(pelto::frame_gets_site_abilities(local, local, local, local)) << "a site that is the local pages";
}
