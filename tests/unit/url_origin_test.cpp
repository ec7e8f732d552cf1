#include "core/url_origin.hpp"

#include <gtest/gtest.h>

TEST(UrlOrigin, KeepsSchemeHostAndPortOnly) {
  const struct {
    const char* url;
    const char* origin;
  } cases[] = {
      {"https://m.quenlo.com/#/", "https://m.quenlo.com"},
      {"HTTPS://M.Quenlo.COM/path?q#f", "https://m.quenlo.com"},
      {"http://127.0.0.1:47831/#/", "http://127.0.0.1:47831"},
      {"https://user:secret@host.example:8443/x", "https://host.example:8443"},
      {"quenlo://localhost/index.html", "quenlo://localhost"},
      {"https://host.example?x", "https://host.example"},
      {"mailto:someone@example.com", ""},
      {"index.html", ""},
      {"https:///path", ""},
      {"1http://host/", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(pelto::url_origin(c.url), c.origin) << c.url;
}
