/*
 * Runs a table of navigations through the check that decides whether a view may load a target.
 * Each row gives the target, who started the navigation and the page it started from, and the loop
 * compares the answer with the expected one. The check takes plain values and no view is created,
 * so a new rule needs nothing but a new row.
 */
#include "core/view/navigation_guard.hpp"

#include <gtest/gtest.h>

namespace {

using pelto::NavigationSource;

TEST(NavigationPolicy, OnlyTheProgramAndLocalPagesReachTheLocalOrigin) {
  const struct {
    const char* target;
    NavigationSource source;
    // A whole page URL rather than an origin. It must be recognised from its start: the data: row
    // carries the local scheme further on in its text and is still refused.
    const char* initiator;
    bool allowed;
  } cases[] = {
      // The site and the web at large are open to every page.
      {"https://m.quenlo.com/#/post/1", NavigationSource::page, "https://m.quenlo.com/#/", true},
      {"http://127.0.0.1:8080/", NavigationSource::page, "quenlo://localhost/", true},
      {"about:blank", NavigationSource::page, "https://m.quenlo.com/", true},
      // The local origin: the program, the history and local pages only.
      {"quenlo://localhost/", NavigationSource::program, "", true},
      {"quenlo://localhost/index.html", NavigationSource::history, "https://m.quenlo.com/", true},
      {"quenlo://localhost/other.html", NavigationSource::page, "quenlo://localhost/index.html", true},
      {"quenlo://localhost/", NavigationSource::page, "https://m.quenlo.com/", false},
      {"QUENLO://localhost/", NavigationSource::page, "https://m.quenlo.com/", false},
      {"quenlo://elsewhere/", NavigationSource::page, "https://m.quenlo.com/", false},
      {"quenlo://localhost/", NavigationSource::page, "about:blank", false},
      {"quenlo://localhost/", NavigationSource::page, "", false},
      {"quenlo://localhost/", NavigationSource::page, "data:text/html,quenlo://", false},
      // The command scheme is never a document; the file scheme is refused everywhere.
      {"ipc://localhost/app.version", NavigationSource::page, "https://m.quenlo.com/", false},
      {"ipc://localhost/app.version", NavigationSource::page, "quenlo://localhost/", false},
      {"IPC://localhost/app.version", NavigationSource::program, "", false},
      {"asset://localhost/etc/passwd", NavigationSource::page, "quenlo://localhost/", false},
      {"asset://localhost/etc/passwd", NavigationSource::history, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " from " + c.initiator);
    EXPECT_EQ(pelto::navigation_allowed(c.target, c.source, c.initiator, "quenlo"), c.allowed);
  }
}

}  // namespace
