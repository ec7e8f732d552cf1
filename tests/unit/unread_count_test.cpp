/*
 * Checks the path from a page's title to the number on the launcher. A title yields a count,
 * launcher_count accepts it when the page belongs to the site, launcher_shows lets an app badge
 * take its place, and LauncherCountPacer spaces out the updates. The pacer keeps state between
 * calls, so its tests replay events on one object, with the times passed in rather than waited
 * for. The badge tests cover the count both as a page's argument and as a JSON request.
 */
#include "core/view/unread_count.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace pelto {

// Readable failures: the step the pacer gave.
void PrintTo(const LauncherCountPacer::Step& step, std::ostream* out) {
  *out << "{";
  // Either part may be absent; a step that asks for nothing prints as "{ }".
  if (step.publish) *out << " publish " << step.publish->count << (step.publish->visible ? " shown" : " hidden");
  // Counted from the clock's epoch, which is also t0, so the number can be compared with the
  // events' at_ms.
  if (step.wake_at) *out << " wake at " << step.wake_at->time_since_epoch() / std::chrono::milliseconds(1) << " ms";
  *out << " }";
}

}  // namespace pelto

namespace {

struct Case {
  std::string_view title;
  // nullopt means the title carries no count, which is not the same as a count of 0.
  std::optional<std::uint32_t> count;
};

// The bracket must open the title, hold digits with at most a plus after them, and be followed by
// a space or the end. 4294967295 is the largest 32-bit value; one more gives no count instead of
// wrapping to 0.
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

// Public suffixes for the table below, standing in for the platform's data.
std::string base_domain(std::string_view host) {
  for (std::string_view suffix : {".co.uk", ".example", ".com"}) {
    if (!host.ends_with(suffix)) continue;
    // For m.quenlo.com the rest is "m.quenlo", and its last label with the suffix gives
    // quenlo.com. For quenlo.com.evil.example the result is evil.example, so the look-alike does
    // not share the site's domain.
    const std::string_view rest = host.substr(0, host.size() - suffix.size());
    const auto dot = rest.rfind('.');
    return std::string(dot == std::string_view::npos ? rest : rest.substr(dot + 1)) + std::string(suffix);
  }
  return {};
}

// The scheme may only get stronger: a site on http accepts its https page, but a site on https
// refuses the http one.
TEST(LauncherCount, OnlyTheSitesOwnPagesSetIt) {
  const struct {
    std::string_view site;
    std::string_view page;
    std::string_view title;
    std::optional<std::uint32_t> count;  // nullopt: the site's last count stays
  } cases[] = {
      // The site's pages, as the origin bar sees them: its registrable domain, any port, an upgrade to https.
      {"https://m.quenlo.com/#/", "https://m.quenlo.com/inbox", "(3) Inbox", 3},
      {"https://m.quenlo.com/#/", "https://www.quenlo.com/", "(12) Quenlo", 12},
      {"https://m.quenlo.com/#/", "https://m.quenlo.com:8443/", "(99+) Quenlo", 99},
      {"http://quenlo.com/", "https://quenlo.com/", "(1) Quenlo", 1},
      {"http://127.0.0.1:8080/#/", "http://127.0.0.1:9090/a", "(3) Quenlo", 3},
      {"https://m.quenlo.com/#/", "blob:https://m.quenlo.com/0f6e", "(2) Quenlo", 2},
      // A page of the site without a count, or an empty title, says there is none.
      {"https://m.quenlo.com/#/", "https://m.quenlo.com/", "Quenlo", 0},
      {"https://m.quenlo.com/#/", "https://m.quenlo.com/", "", 0},
      // The program's own pages are no other site.
      {"https://m.quenlo.com/#/", "quenlo://localhost/index.html", "(4) Quenlo", 4},
      // Every other page leaves the count alone, with a count in its title or without.
      {"https://m.quenlo.com/#/", "https://example.com/", "(42) Example", std::nullopt},
      {"https://m.quenlo.com/#/", "https://example.com/", "Example", std::nullopt},
      {"https://m.quenlo.com/#/", "https://quenlo.com.evil.example/", "(999) Quenlo", std::nullopt},
      {"https://m.quenlo.com/#/", "https://quenlo.co.uk/", "(1) Quenlo", std::nullopt},
      {"https://m.quenlo.com/#/", "http://m.quenlo.com/", "(1) Quenlo", std::nullopt},
      {"http://127.0.0.1:8080/#/", "http://localhost:8080/", "(42) Quenlo", std::nullopt},
      {"http://127.0.0.1:8080/#/", "http://127.0.0.2:8080/", "(42) Quenlo", std::nullopt},
      {"https://m.quenlo.com/#/", "blob:https://example.com/0f6e", "(42) Quenlo", std::nullopt},
      {"https://m.quenlo.com/#/", "data:text/html,<title>(42)</title>", "(42)", std::nullopt},
      // Any page can send the window to a blank page and title it.
      {"https://m.quenlo.com/#/", "about:blank", "(42) Quenlo", std::nullopt},
      {"https://m.quenlo.com/#/", "ABOUT:blank", "Quenlo", std::nullopt},
      {"https://m.quenlo.com/#/", "about:srcdoc", "(42)", std::nullopt},
      {"https://m.quenlo.com/#/", "", "(42) Quenlo", std::nullopt},
      // When the site is the local origin, every web page is another site.
      {"quenlo://localhost/index.html", "quenlo://localhost/inbox.html", "(5) Quenlo", 5},
      {"quenlo://localhost/index.html", "https://m.quenlo.com/", "(5) Quenlo", std::nullopt},
  };
  for (const auto& c : cases) {
    // The call takes page, title, site, while the table's columns run site, page, title. The
    // fourth argument is the scheme of the program's own pages.
    EXPECT_EQ(pelto::launcher_count(c.page, c.title, c.site, "quenlo", base_domain), c.count)
        << c.page << " of " << c.site << ": " << c.title;
  }
}

using pelto::LauncherCountPacer;
using Step = LauncherCountPacer::Step;

// Something that reaches the pacer at `at_ms`, and the step it must give.
struct Event {
  enum Kind { change, wake } kind;
  long at_ms;
  std::uint32_t count = 0;  // change
  // An empty step means that the pacer neither publishes nor asks for a wake-up.
  Step step;
};

const LauncherCountPacer::Clock::time_point t0{};
// Visibility follows from the number here. The flag, visible with a count of zero, cannot be made
// this way and has its own test below.
pelto::LauncherShows shows(std::uint32_t count) { return {count, count > 0}; }
Step publish(std::uint32_t count) { return {shows(count), std::nullopt}; }
// The pacer names a point in time, not a delay, so the expected value is counted from t0 and not
// from the event.
Step wake_at(long ms) { return {std::nullopt, t0 + std::chrono::milliseconds(ms)}; }
Event change(long at_ms, std::uint32_t count, Step step = {}) { return {Event::change, at_ms, count, step}; }
Event woke(long at_ms, Step step = {}) { return {Event::wake, at_ms, 0, step}; }

// The spacing is 100 ms, counted from the last update sent. In the burst, 1 goes out at 0 and 2
// asks for a wake-up at 100; 3 and 4 merely replace the waiting count, because a wake-up is
// already due, and at 100 the 4 goes out.
TEST(LauncherCountPacer, AtMostOneUpdatePerSpacingAndTheLastCountAlways) {
  struct Sequence {
    const char* name;
    std::vector<Event> events;
  };
  // Three sequences guard the bookkeeping. When a burst returns to 5, the wake-up at 100 sends
  // nothing and starts no new spacing, so 6 at 120 goes at once. A wake-up at 99 must ask for 100
  // again, or the waiting count would be lost. A stray wake-up at 50 must not move the spacing:
  // the change at 60 still waits until 100.
  const Sequence cases[] = {
      {"a lone change goes out at once", {change(0, 3, publish(3))}},
      {"a count the launcher shows already sends nothing, 0 at the start included",
       {change(0, 0), change(10, 3, publish(3)), change(500, 3)}},
      {"a burst: the first at once, the last after the spacing, none between",
       {change(0, 1, publish(1)), change(10, 2, wake_at(100)), change(20, 3), change(99, 4),
        woke(100, publish(4))}},
      {"a steady stream goes out once per spacing",
       {change(0, 1, publish(1)), change(50, 2, wake_at(100)), woke(100, publish(2)), change(150, 3, wake_at(200)),
        woke(200, publish(3)), change(320, 4, publish(4))}},
      {"a change one spacing after the last update goes at once", {change(0, 1, publish(1)), change(100, 2, publish(2))}},
      {"a burst that ends where it began sends nothing more",
       {change(0, 5, publish(5)), change(10, 6, wake_at(100)), change(20, 5), woke(100), change(120, 6, publish(6))}},
      {"zero, which hides the count, goes out like any count",
       {change(0, 7, publish(7)), change(40, 0, wake_at(100)), woke(100, publish(0))}},
      {"a wake-up that comes early waits on", {change(0, 1, publish(1)), change(10, 2, wake_at(100)),
                                               woke(99, wake_at(100)), woke(100, publish(2))}},
      {"a wake-up nobody asked for does nothing", {woke(0), change(0, 1, publish(1)), woke(50), change(60, 2, wake_at(100))}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each sequence needs a fresh pacer, which starts out as if the launcher showed a hidden 0.
    LauncherCountPacer pacer;
    for (std::size_t i = 0; i < c.events.size(); ++i) {
      const Event& e = c.events[i];
      const auto now = t0 + std::chrono::milliseconds(e.at_ms);
      const Step step = e.kind == Event::change ? pacer.changed(shows(e.count), now) : pacer.woke(now);
      EXPECT_EQ(step, e.step) << "event " << i;
    }
  }
}

// Both calls carry the count 0, so a pacer that compared counts alone would drop them as already
// shown. The second comes 200 ms later, past the spacing, and therefore goes out at once.
TEST(LauncherCountPacer, TheFlagIsAChangeOfItsOwnThoughItsCountIsZero) {
  LauncherCountPacer pacer;
  EXPECT_EQ(pacer.changed({0, true}, t0), (Step{pelto::LauncherShows{0, true}, std::nullopt}));
  EXPECT_EQ(pacer.changed({0, false}, t0 + std::chrono::milliseconds(200)),
            (Step{pelto::LauncherShows{0, false}, std::nullopt}));
}

// The fraction is cut before the range is checked: -0.5 becomes zero and clears, while -1 is
// refused. NaN and the infinities have no integer part and are errors.
TEST(AppBadge, TheArgumentIsTheWebsUnsignedLongLongWithItsRangeEnforced) {
  using pelto::AppBadge;
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double infinity = std::numeric_limits<double>::infinity();
  // The limit is 2^53 - 1. From 2^53 on, doubles lie 2 apart, so adding 2 to the limit rounds to
  // 2^53, the first value past it.
  const double largest = static_cast<double>(pelto::kMaxAppBadge);
  const struct {
    const char* name;
    std::optional<double> contents;
    const char* error;  // "" when it sets or clears
    // With an empty error, nullopt means clear the badge, and an AppBadge without a number is the
    // flag. With an error it is nullopt as well, so the error has to be looked at first.
    std::optional<AppBadge> badge;
  } cases[] = {
      {"no argument: the flag", std::nullopt, "", AppBadge{}},
      {"a count", 5, "", AppBadge{5}},
      {"zero clears", 0, "", std::nullopt},
      {"minus zero clears", -0.0, "", std::nullopt},
      {"a fraction is cut to its integer part", 2.9, "", AppBadge{2}},
      {"a fraction below one clears", 0.5, "", std::nullopt},
      {"a fraction just below zero is cut to zero, not refused", -0.5, "", std::nullopt},
      {"the largest safe integer", largest, "", AppBadge{pelto::kMaxAppBadge}},
      {"one past it", largest + 2, "TypeError", std::nullopt},
      {"negative", -1, "TypeError", std::nullopt},
      {"not a number (a word the page passed)", nan, "TypeError", std::nullopt},
      {"infinite", infinity, "TypeError", std::nullopt},
      {"minus infinite", -infinity, "TypeError", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto check = pelto::check_app_badge(c.contents);
    EXPECT_EQ(check.error, c.error);
    EXPECT_EQ(check.badge, c.badge);
  }
  // The verdict is JSON text: null stands for the flag, a count appears with its fraction already
  // cut, and a refusal carries the error's name and message instead of a value.
  EXPECT_EQ(pelto::app_badge_verdict(std::nullopt), R"({"value":null})");
  EXPECT_EQ(pelto::app_badge_verdict(7.5), R"({"value":7})");
  EXPECT_EQ(pelto::app_badge_verdict(-2), R"({"error":"TypeError","message":"The badge's count is outside 0 to 2^53 - 1."})");
}

// A null count is the flag, but a missing one is an error, so {} must not be read as a call
// without an argument. The string "4" is not converted to a number, and text that is not JSON
// gives the same TypeError rather than an exception.
TEST(AppBadge, TheProgramJudgesTheRequestAgain) {
  using pelto::AppBadge;
  const struct {
    const char* request;
    const char* error;
    std::optional<AppBadge> badge;
  } cases[] = {
      {R"({"count":null})", "", AppBadge{}},
      {R"({"count":4})", "", AppBadge{4}},
      {R"({"count":0})", "", std::nullopt},
      {R"({"count":-3})", "TypeError", std::nullopt},
      {R"({"count":1e300})", "TypeError", std::nullopt},
      {R"({"count":"4"})", "TypeError", std::nullopt},
      {R"({})", "TypeError", std::nullopt},
      {R"([4])", "TypeError", std::nullopt},
      {R"(not json)", "TypeError", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto check = pelto::read_app_badge_request(c.request);
    EXPECT_EQ(check.error, c.error) << c.request;
    EXPECT_EQ(check.badge, c.badge) << c.request;
  }
}

TEST(AppBadge, OnceSetTheBadgeWinsOverTheTitlesCountUntilCleared) {
  using pelto::AppBadge;
  using pelto::LauncherShows;
  const struct {
    const char* name;
    // Three states: nullopt leaves the title's count in charge, an empty AppBadge is the flag, and
    // a numbered one replaces the title's count even when it is smaller, as 2 does over 9.
    std::optional<AppBadge> badge;
    std::uint32_t title;
    // The count and its visibility are separate, because the flag is visible with a count of 0
    // while "nothing" is a hidden 0.
    LauncherShows shows;
  } cases[] = {
      {"no badge, no title count: nothing", std::nullopt, 0, {0, false}},
      {"no badge: the title's count", std::nullopt, 3, {3, true}},
      {"a badge over a larger title count", AppBadge{2}, 9, {2, true}},
      {"a badge over no title count", AppBadge{5}, 0, {5, true}},
      {"the flag hides the title's count and shows without a number", AppBadge{}, 3, {0, true}},
      {"a count past 32 bits reaches the launcher whole", AppBadge{pelto::kMaxAppBadge}, 1,
       {static_cast<std::int64_t>(pelto::kMaxAppBadge), true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pelto::launcher_shows(c.badge, c.title), c.shows);
  }
}

}  // namespace
