#include "core/view/popup_windows.hpp"

#include <gtest/gtest.h>

namespace {

TEST(PopupBudget, OnePopupForEachThingTheUserDid) {
  pelto::PopupBudget budget;
  EXPECT_FALSE(budget.allow(0)) << "nothing done yet";
  budget.user_acted();
  EXPECT_TRUE(budget.allow(0));
  EXPECT_FALSE(budget.allow(1)) << "the same click again";
  // Acts do not add up: after two of them the next request passes and the one after it fails,
  // although only two popups are open.
  budget.user_acted();
  budget.user_acted();
  EXPECT_TRUE(budget.allow(1));
  EXPECT_FALSE(budget.allow(2));
}

TEST(PopupBudget, NoMoreThanFiveOpenAtOnce) {
  pelto::PopupBudget budget;
  budget.user_acted();
  EXPECT_FALSE(budget.allow(pelto::kMaxOpenPopups));
  // A refused popup spends nothing: once one closes, the same act may open one.
  EXPECT_TRUE(budget.allow(pelto::kMaxOpenPopups - 1));
}

TEST(PopupDownload, APopupThatShowedNoPageGoesWithItsDownload) {
  const struct {
    const char* shown;
    bool closes;
  } cases[] = {
      {"", true},
      {"about:blank", true},
      {"ABOUT:blank#x", true},
      // A page the user saw: a download from it leaves it open, as a link's does.
      {"https://accounts.example/sign-in", false},
      {"http://127.0.0.1:8080/files/", false},
      {"data:text/html,<p>Preparing your file", false},
      {"blob:https://site.example/5f2c", false},
  };
  for (const auto& c : cases) EXPECT_EQ(pelto::popup_closes_for_download(c.shown), c.closes) << c.shown;
}

TEST(PopupTitle, NamesWhereThePageComesFrom) {
  struct Case {
    const char* uri;
    const char* title;
    const char* expected;
  };
  const Case cases[] = {
      {"https://accounts.example/sign-in?x=1", "Sign in", "accounts.example — Sign in"},
      // The registrable domain before the rest of a host, whose start a look-alike fills.
      {"https://m.quenlo.com.sign-in.account-security.evil-host.com/login", "Quenlo",
       "evil-host.com (m.quenlo.com.sign-in.account-security.evil-host.com) — Quenlo"},
      {"https://www.example.co.uk:8443/", "", "example.co.uk (www.example.co.uk:8443)"},
      {"https://example.co.uk/", "Home", "example.co.uk — Home"},
      {"http://localhost:8080/", "Local", "localhost:8080 — Local"},
      {"http://[::1]:8080/", "", "[::1]:8080"},
      {"http://127.0.0.1:8080/a", "Quenlo", "127.0.0.1:8080 — Quenlo"},
      {"https://User:pw@Evil.Example/", "", "evil.example"},
      {"https://evil.example/", "evil.example", "evil.example"},
      {"about:blank", "", "about:"},
      {"about:blank", "Loading", "about: — Loading"},
  };
  // A few registrable domains, as the platform's public-suffix data gives them.
  const auto base_domain = [](std::string_view host) -> std::string {
    for (std::string_view domain : {"evil-host.com", "example.co.uk", "accounts.example", "evil.example"})
      if (host == domain || host.ends_with("." + std::string(domain))) return std::string(domain);
    return {};
  };
  for (const auto& c : cases) EXPECT_EQ(pelto::popup_title(c.uri, c.title, base_domain), c.expected) << c.uri;
}

}  // namespace
