/*
 * Pins the wording and the decisions that follow a failed load or an ended page process. The text
 * functions take plain values and are held to exact strings, from the choice of title and message
 * to the small print and the escaped HTML that carries them. The retry, crash and scroll rules
 * keep state between calls, so their tests replay a sequence on one object and compare its answers
 * in order. Times are passed in or read back as durations, so a rule about a minute needs no
 * waiting.
 */
#include "core/view/page_recovery.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using pelto::CrashPolicy;
using pelto::CrashResponse;
using pelto::LoadFailure;
using pelto::ProcessEnd;
using pelto::ReadingPlace;
using pelto::ReadingPlaces;
using std::chrono::seconds;

// The kind of failure is weighed before the network state: a cancelled load gives no page even
// offline, and a certificate failure keeps its own text offline. For the other offline rows the
// cause no longer matters, so host_not_found, connection_refused and timed_out all end in the same
// title and message.
TEST(PageRecovery, OnlyFailuresOnTheWayToTheSiteGetTheProblemPage) {
  constexpr const char* offline = "Quenlo will load again when your computer is back online.";
  const struct {
    LoadFailure failure;
    bool online;
    const char* title;  // nullptr: no page, the view stays as it is
    const char* message;
  } cases[] = {
      {LoadFailure::cancelled, true, nullptr, nullptr},
      {LoadFailure::cancelled, false, nullptr, nullptr},
      {LoadFailure::handled_elsewhere, true, nullptr, nullptr},
      {LoadFailure::host_not_found, true, "Quenlo can't be reached",
       "The site's address could not be found. Quenlo will try again by itself."},
      {LoadFailure::connection_refused, true, "Quenlo can't be reached",
       "The site refused the connection. Quenlo will try again by itself."},
      {LoadFailure::network_unreachable, true, "Quenlo can't be reached",
       "Your network does not reach the site. Quenlo will try again by itself."},
      {LoadFailure::secure_connection, true, "Quenlo can't be reached",
       "A secure connection to the site could not be made. Quenlo will try again by itself."},
      {LoadFailure::other, true, "Quenlo can't be reached",
       "Something went wrong on the way to the site. Quenlo will try again by itself."},
      {LoadFailure::connection_lost, true, "The connection was interrupted",
       "The connection to the site was lost while loading. Quenlo will try again by itself."},
      {LoadFailure::timed_out, true, "Quenlo is taking too long to answer",
       "The site did not answer in time. Quenlo will try again by itself."},
      {LoadFailure::host_not_found, false, "You're offline", offline},
      {LoadFailure::connection_refused, false, "You're offline", offline},
      {LoadFailure::timed_out, false, "You're offline", offline},
      // A certificate failure offers no way past it, and does not promise a retry that cannot help.
      {LoadFailure::certificate, true, "This connection is not secure",
       "The site's certificate could not be verified, so Quenlo did not open it. "
       "It will open once the site presents a valid certificate."},
      {LoadFailure::certificate, false, "This connection is not secure",
       "The site's certificate could not be verified, so Quenlo did not open it. "
       "It will open once the site presents a valid certificate."},
  };
  for (const auto& c : cases) {
    // The trace shows the enum's number, not its name, and the online and offline rows of one
    // failure share it.
    SCOPED_TRACE(static_cast<int>(c.failure));
    const auto text = pelto::load_problem_text(c.failure, c.online, "Quenlo");
    // A null title marks a row that expects no text at all, so there is nothing to dereference and
    // the row ends here.
    if (!c.title) {
      EXPECT_FALSE(text.has_value());
      continue;
    }
    // ASSERT leaves the whole test, not just this row, because the lines below dereference the
    // optional.
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->title, c.title);
    EXPECT_EQ(text->message, c.message);
  }
}

// Expected form: a sentence naming the host, then "Technical details:", the engine's text and the
// address in brackets. LoadFailure::other has no sentence, so its row starts at the engine's text.
// An empty host is replaced by the full address, and the host "{reason}" must come out letter for
// letter, which shows that inserted text is not searched for marks again.
TEST(PageRecovery, TheSmallPrintSaysTheCommonFailuresInTheProgramsWordsAndKeepsTheEnginesText) {
  constexpr const char* address = "http://127.0.0.1:8080/a";
  const struct {
    LoadFailure failure;
    const char* host;
    const char* detail;
  } cases[] = {
      {LoadFailure::connection_refused, "127.0.0.1",
       "127.0.0.1 refused the connection. Technical details: Engine text (http://127.0.0.1:8080/a)"},
      {LoadFailure::host_not_found, "m.example",
       "No server named m.example was found. Technical details: Engine text (http://127.0.0.1:8080/a)"},
      {LoadFailure::timed_out, "::1", "::1 did not answer in time. Technical details: Engine text (http://127.0.0.1:8080/a)"},
      {LoadFailure::connection_lost, "h", "The connection to h was closed. Technical details: Engine text (http://127.0.0.1:8080/a)"},
      {LoadFailure::network_unreachable, "h",
       "h cannot be reached from this network. Technical details: Engine text (http://127.0.0.1:8080/a)"},
      {LoadFailure::certificate, "h",
       "The certificate of h was not accepted. Technical details: Engine text (http://127.0.0.1:8080/a)"},
      {LoadFailure::secure_connection, "h",
       "No secure connection to h could be made. Technical details: Engine text (http://127.0.0.1:8080/a)"},
      // Without a host the address names the page; a host is not read for marks.
      {LoadFailure::connection_refused, "",
       "http://127.0.0.1:8080/a refused the connection. Technical details: Engine text (http://127.0.0.1:8080/a)"},
      {LoadFailure::timed_out, "{reason}",
       "{reason} did not answer in time. Technical details: Engine text (http://127.0.0.1:8080/a)"},
      // A failure without words of its own keeps the engine's.
      {LoadFailure::other, "h", "Engine text (http://127.0.0.1:8080/a)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.failure)) + " " + c.host);
    EXPECT_EQ(pelto::load_failure_detail(c.failure, c.host, "Engine text", address), c.detail);
  }
}

TEST(PageRecovery, TheWordsNameTheProgramByTheNameTheyAreGiven) {
  // Taken as it is: escaping is the page's business, and a name is not read for marks.
  const std::string name = "Tarn & {program}";
  // Builds the expected text from the "Quenlo" wording, so this test holds no second copy of the
  // sentences and still passes when they are reworded.
  auto renamed = [&](std::string text) {
    // The search resumes behind the inserted name. With this 16-character name, a hit at 0
    // continues at 16, so a name that itself contained "Quenlo" could not make the loop run
    // forever.
    for (auto at = text.find("Quenlo"); at != std::string::npos; at = text.find("Quenlo", at + name.size()))
      text.replace(at, 6, name);
    return text;
  };
  // Only failures that produce a text belong in this list. Adding cancelled or handled_elsewhere
  // would stop the test at the ASSERT below, since both give an empty optional.
  for (auto failure : {LoadFailure::host_not_found, LoadFailure::connection_lost, LoadFailure::timed_out,
                       LoadFailure::certificate, LoadFailure::other}) {
    for (bool online : {true, false}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(failure)) + (online ? " online" : " offline"));
      const auto quenlo = pelto::load_problem_text(failure, online, "Quenlo");
      const auto tarn = pelto::load_problem_text(failure, online, name);
      ASSERT_TRUE(quenlo && tarn);
      EXPECT_EQ(tarn->title, renamed(quenlo->title));
      EXPECT_EQ(tarn->message, renamed(quenlo->message));
      EXPECT_EQ((tarn->title + tarn->message).find("Quenlo"), std::string::npos);
    }
  }
}

TEST(PageRecovery, ProblemPageEscapesWhatItShowsAndLoadsNothingRemote) {
  // The inner braces hold the title and message, followed by the small print and the button's
  // label. None of these inputs may contain an address or "src=", because the search for remote
  // loads at the end covers the whole page, shown text included.
  const std::string html = pelto::problem_page_html(
      {{"Title <b>", "Message & more"}, "Could not connect: <script>alert(1)</script> \"x\"", "Try again"});
  // The title is expected twice, in the head and in the heading, and has to be escaped in both
  // places.
  EXPECT_NE(html.find("<title>Title &lt;b&gt;</title>"), std::string::npos);
  EXPECT_NE(html.find("<h1>Title &lt;b&gt;</h1>"), std::string::npos);
  EXPECT_NE(html.find("<p>Message &amp; more</p>"), std::string::npos);
  // Ending the match with </small> ties the escaped detail to the end of the small print, and it
  // shows that quotation marks are escaped as well as angle brackets.
  EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt; &quot;x&quot;</small>"), std::string::npos);
  EXPECT_EQ(html.find("<script>alert"), std::string::npos);
  EXPECT_NE(html.find(">Try again</button>"), std::string::npos);
  // Every mark of the page file is filled in.
  EXPECT_EQ(html.find("{{"), std::string::npos);
  // "https:" needs its own entry, as it does not contain "http:". The test is a plain substring
  // search, so a namespace address or an inline image with src= in the page file would fail it
  // too, although neither needs the network.
  for (const char* remote : {"http:", "https:", "src=", "@import", "url("}) {
    EXPECT_EQ(html.find(remote), std::string::npos) << remote;
  }
}

// One pass over the page, with a = "1 < 2" and b = "{{a}} & 'x'". The {{a}} that arrives inside
// b's value stays as text, so a value cannot pull in another one. Unknown, empty and unclosed
// marks are left as written, and in "{{{a}}}" the outer braces are text around the mark {{a}}.
TEST(PageRecovery, TemplateMarksAreFilledOnceWithEscapedText) {
  const struct {
    const char* page;
    const char* expected;
  } cases[] = {
      {"<h1>{{a}}</h1><p>{{b}}</p>{{a}}", "<h1>1 &lt; 2</h1><p>{{a}} &amp; &#39;x&#39;</p>1 &lt; 2"},
      {"{{a}}{{b}}", "1 &lt; 2{{a}} &amp; &#39;x&#39;"},
      {"no marks", "no marks"},
      {"", ""},
      {"{{unknown}} {{a}}", "{{unknown}} 1 &lt; 2"},
      {"{{{a}}}", "{1 &lt; 2}"},
      {"{{a}", "{{a}"},
      {"{{a", "{{a"},
      {"a }} {{", "a }} {{"},
      {"{{}}", "{{}}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    EXPECT_EQ(pelto::fill_page_template(c.page, {{"a", "1 < 2"}, {"b", "{{a}} & 'x'"}}), c.expected);
  }
}

TEST(PageRecovery, RetriesBackOffToAMinuteAndStartOverAfterSuccess) {
  pelto::RetrySchedule schedule;
  std::vector<long> delays;
  for (int i = 0; i < 8; ++i) delays.push_back(schedule.next().count());
  // Each delay doubles the one before until the cap: after 32 comes 60 rather than 64, and it
  // stays there.
  EXPECT_EQ(delays, (std::vector<long>{2, 4, 8, 16, 32, 60, 60, 60}));
  schedule.reset();
  // Comparing with seconds(2) also fixes the unit, which the bare counts above do not.
  EXPECT_EQ(schedule.next(), seconds(2));
}

// The limit is strict: a second crash 59 seconds after the first gets the problem page, one at 60
// seconds reloads. An end the program asked for is neither counted as a crash nor clears one, so
// crashes at 0 and 2 seconds with such an end between them still count as a repeat. Running out of
// memory skips the reload even the first time.
TEST(PageRecovery, ACrashReloadsOnceAndARepeatWithinAMinuteStops) {
  const CrashPolicy::Clock::time_point t0{};
  const struct {
    const char* name;
    std::vector<std::pair<ProcessEnd, seconds>> ends;  // each end at t0 + offset
    std::vector<CrashResponse> responses;
  } cases[] = {
      {"one crash", {{ProcessEnd::crashed, seconds(0)}}, {CrashResponse::reload}},
      {"two within a minute",
       {{ProcessEnd::crashed, seconds(0)}, {ProcessEnd::crashed, seconds(59)}},
       {CrashResponse::reload, CrashResponse::show_problem_page}},
      {"two a minute apart",
       {{ProcessEnd::crashed, seconds(0)}, {ProcessEnd::crashed, seconds(60)}},
       {CrashResponse::reload, CrashResponse::reload}},
      {"out of memory at once", {{ProcessEnd::out_of_memory, seconds(0)}}, {CrashResponse::show_problem_page}},
      {"ended by the program itself, then a crash",
       {{ProcessEnd::asked_by_program, seconds(0)}, {ProcessEnd::crashed, seconds(1)}},
       {CrashResponse::nothing, CrashResponse::reload}},
      {"a crash, the program's own end, a crash",
       {{ProcessEnd::crashed, seconds(0)}, {ProcessEnd::asked_by_program, seconds(1)},
        {ProcessEnd::crashed, seconds(2)}},
       {CrashResponse::reload, CrashResponse::nothing, CrashResponse::show_problem_page}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new policy for each case, since it remembers earlier crashes and would carry them into the
    // next row.
    CrashPolicy policy;
    // The index runs over ends only, so a row must list exactly one response for each end.
    for (std::size_t i = 0; i < c.ends.size(); ++i)
      EXPECT_EQ(policy.on_end(c.ends[i].first, t0 + c.ends[i].second), c.responses[i]) << i;
  }
}

// Only the latest address reported is remembered: a report from another page replaces the feed's
// place, and going back to the feed does not restore it. A report with an unusable number is
// dropped whole, so {nan, 10} leaves 3012 in place. {0, 0} is a valid report that replaces the old
// place, and the answer is then empty, as there is nothing to scroll to.
TEST(PageRecovery, ACrashedPageOpensAtTheLastPlaceReportedForThatVeryAddress) {
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  const char* feed = "https://example.com/feed";
  struct Report {
    const char* uri;
    double x, y;
  };
  const struct {
    const char* name;
    std::vector<Report> reports;
    const char* reloaded;
    std::optional<ReadingPlace> place;
  } cases[] = {
      {"never scrolled", {}, feed, std::nullopt},
      {"scrolled down the feed", {{feed, 0, 3012}}, feed, ReadingPlace{0, 3012}},
      {"the latest report counts", {{feed, 0, 3012}, {feed, 40, 800.5}}, feed, ReadingPlace{40, 800.5}},
      {"scrolled back to the top", {{feed, 0, 3012}, {feed, 0, 0}}, feed, std::nullopt},
      {"the place of another page", {{feed, 0, 3012}}, "https://example.com/post/7", std::nullopt},
      {"the same page under another fragment", {{feed, 0, 3012}}, "https://example.com/feed#top", std::nullopt},
      {"left for a page that never scrolled, then back",
       {{feed, 0, 3012}, {"https://example.com/post/7", 0, 90}}, feed, std::nullopt},
      {"a negative report is ignored", {{feed, 0, 3012}, {feed, 0, -5}}, feed, ReadingPlace{0, 3012}},
      {"not a number is ignored", {{feed, 0, 3012}, {feed, nan, 10}}, feed, ReadingPlace{0, 3012}},
      {"an endless place is ignored", {{feed, 0, 3012}, {feed, 0, inf}}, feed, ReadingPlace{0, 3012}},
      {"beyond any page is ignored", {{feed, 0, 3012}, {feed, 0, 1e12}}, feed, ReadingPlace{0, 3012}},
      {"no address to reload", {{"", 0, 3012}}, "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReadingPlaces places;
    for (const auto& r : c.reports) places.scrolled(r.uri, r.x, r.y);
    // The optionals are compared exactly, without a tolerance, so a place has to come back as the
    // very numbers reported.
    EXPECT_EQ(places.after_crash(c.reloaded), c.place);
  }
}

}  // namespace
