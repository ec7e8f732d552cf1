#include "core/view/origin_bar.hpp"

#include <gtest/gtest.h>

#include <array>

namespace {

using pelto::ForeignOrigin;

// A few public suffixes, standing in for the public-suffix data the platform reads: "github.io"
// is one, as hosting services register their shared domains.
std::string base_domain(std::string_view host) {
  static constexpr std::array<std::string_view, 7> kSuffixes = {"com", "example", "uk", "co.uk", "io", "github.io",
                                                                "xn--p1ai"};
  if (host.empty() || host.front() == '[' || host.find_first_not_of("0123456789.") == std::string_view::npos) return {};
  std::string_view longest;
  for (auto suffix : kSuffixes)
    if ((host.ends_with("." + std::string(suffix))) && suffix.size() > longest.size()) longest = suffix;
  if (longest.empty()) return {};
  const std::string_view rest = host.substr(0, host.size() - longest.size() - 1);
  const auto dot = rest.rfind('.');
  return std::string(dot == std::string_view::npos ? rest : rest.substr(dot + 1)) + "." + std::string(longest);
}

std::string describe(const std::optional<ForeignOrigin>& foreign) {
  if (!foreign) return "site";
  return foreign->domain + " | " + foreign->origin + (foreign->not_secure ? " | not secure" : "");
}

TEST(OriginBar, ThePagesOfTheSiteAreThoseOfItsRegistrableDomain) {
  const struct {
    const char* site;
    const char* page;
    const char* shown;  // "site", or what the bar says: domain | origin | not secure
  } cases[] = {
      // The site's own pages: its host, other hosts of its registrable domain, other ports.
      {"https://m.quenlo.com/#/", "https://m.quenlo.com/post/1", "site"},
      {"https://m.quenlo.com/#/", "https://quenlo.com/", "site"},
      {"https://m.quenlo.com/#/", "https://www.quenlo.com/about", "site"},
      {"https://m.quenlo.com/#/", "https://cdn.eu.quenlo.com:8443/x", "site"},
      {"https://m.quenlo.com/#/", "https://M.Quenlo.COM./", "site"},
      {"https://quenlo.co.uk/", "https://accounts.quenlo.co.uk/", "site"},
      // An https page of an http site is an upgrade; an http page of an https site is not the site.
      {"http://quenlo.com/", "https://quenlo.com/", "site"},
      {"https://m.quenlo.com/", "http://m.quenlo.com/", "quenlo.com | http://m.quenlo.com | not secure"},
      // Other sites, look-alikes included: the registrable domain is what is read.
      {"https://m.quenlo.com/", "https://example.com/a?b", "example.com | https://example.com"},
      {"https://m.quenlo.com/", "https://quenlo.com.evil.example/", "evil.example | https://quenlo.com.evil.example"},
      {"https://m.quenlo.com/", "https://quenlo-com.example:8080/", "quenlo-com.example | https://quenlo-com.example:8080"},
      {"https://m.quenlo.com/", "https://login.quenlo.co.uk/", "quenlo.co.uk | https://login.quenlo.co.uk"},
      {"https://m.quenlo.com/", "http://user:pw@evil.example/", "evil.example | http://evil.example | not secure"},
      // Hosts on a shared public suffix are each a site of their own.
      {"https://quenlo.github.io/", "https://quenlo.github.io/app", "site"},
      {"https://quenlo.github.io/", "https://mallory.github.io/", "mallory.github.io | https://mallory.github.io"},
      // Hosts without a registrable domain (IP addresses, localhost): the same host, any port.
      {"http://127.0.0.1:8080/#/", "http://127.0.0.1:9090/page", "site"},
      {"http://127.0.0.1:8080/#/", "http://localhost:8080/", "localhost | http://localhost:8080 | not secure"},
      {"http://127.0.0.1:8080/#/", "http://127.0.0.2:8080/", "127.0.0.2 | http://127.0.0.2:8080 | not secure"},
      {"http://[::1]:8080/", "http://[::1]:9090/", "site"},
      {"http://[::1]:8080/", "http://127.0.0.1:8080/", "127.0.0.1 | http://127.0.0.1:8080 | not secure"},
      {"http://localhost/", "http://evil.localhost/", "evil.localhost | http://evil.localhost | not secure"},
      // IDN hosts: in Unicode when safe, in their ASCII form when they could pass for another.
      {"https://quenlo.com/", "https://xn--e1afmkfd.xn--p1ai/", "пример.рф | https://пример.рф"},
      {"https://quenlo.com/", "https://www.xn--pypal-4ve.com/", "xn--pypal-4ve.com | https://www.xn--pypal-4ve.com"},
      // The program's local pages, and blobs of the site, show no bar.
      {"https://m.quenlo.com/", "quenlo://localhost/index.html", "site"},
      {"https://m.quenlo.com/", "blob:https://m.quenlo.com/5f2c", "site"},
      {"https://m.quenlo.com/", "blob:https://evil.example/5f2c", "evil.example | https://evil.example"},
      // Opaque pages are named by their scheme.
      {"https://m.quenlo.com/", "data:text/html,<form>", "data: | data:"},
      {"https://m.quenlo.com/", "quenlo://elsewhere/", "quenlo: | quenlo:"},
      // A site of the local origin owns no web page.
      {"quenlo://localhost/index.html", "http://127.0.0.1:8080/", "127.0.0.1 | http://127.0.0.1:8080 | not secure"},
      {"index.html", "https://quenlo.com/", "quenlo.com | https://quenlo.com"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " on the site " + c.site);
    EXPECT_EQ(describe(pelto::foreign_origin(c.page, c.site, "quenlo", base_domain)), c.shown);
  }
}

TEST(OriginBar, AnAboutPageIsThatOfTheDocumentThatMadeItAndOfAnUnknownMakerForeign) {
  const struct {
    const char* site;
    const char* page;
    const char* made_by;  // the origin the engine gives the page's document
    const char* shown;
  } cases[] = {
      // Made by the site, or by the program's own pages: the site's.
      {"https://m.quenlo.com/#/", "about:blank", "https://m.quenlo.com", "site"},
      {"https://m.quenlo.com/#/", "about:blank", "https://accounts.quenlo.com:8443", "site"},
      {"http://127.0.0.1:8080/#/", "about:blank#top", "http://127.0.0.1:9090", "site"},
      {"https://m.quenlo.com/", "about:blank", "quenlo://localhost", "site"},
      {"https://m.quenlo.com/", "about:srcdoc", "https://m.quenlo.com", "site"},
      // Made by another site: named as that site's pages are.
      {"https://m.quenlo.com/", "about:blank", "https://evil.example", "evil.example | https://evil.example"},
      {"http://127.0.0.1:8080/#/", "about:blank", "http://localhost:8080",
       "localhost | http://localhost:8080 | not secure"},
      {"https://m.quenlo.com/", "about:blank", "http://m.quenlo.com",
       "quenlo.com | http://m.quenlo.com | not secure"},
      {"https://m.quenlo.com/", "about:blank", "data:text/html,x", "data: | data:"},
      // Of no known maker, an opaque one, or one that is no origin: foreign, and named without
      // the text the maker chose after the scheme.
      {"https://m.quenlo.com/", "about:blank", "", "about: | about:"},
      {"https://m.quenlo.com/", "about:blank", "null", "about: | about:"},
      {"https://m.quenlo.com/", "about:blank?Quenlo%20sign-in", "", "about: | about:"},
      {"https://m.quenlo.com/", "ABOUT:BLANK", "", "about: | about:"},
      {"https://m.quenlo.com/", "about:blank", "about:blank", "about: | about:"},
      {"https://m.quenlo.com/", "about:blank", "blob:https://m.quenlo.com/5f2c", "about: | about:"},
      {"https://m.quenlo.com/", "about:blank", "m.quenlo.com", "about: | about:"},
      {"quenlo://localhost/index.html", "about:blank", "http://127.0.0.1:8080",
       "127.0.0.1 | http://127.0.0.1:8080 | not secure"},
      // The maker counts for about: pages only.
      {"https://m.quenlo.com/", "https://evil.example/", "https://m.quenlo.com",
       "evil.example | https://evil.example"},
      {"https://m.quenlo.com/", "https://m.quenlo.com/a", "https://evil.example", "site"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " made by \"" + c.made_by + "\" on the site " + c.site);
    EXPECT_EQ(describe(pelto::foreign_origin(c.page, c.site, "quenlo", base_domain, c.made_by)), c.shown);
  }
}

}  // namespace
