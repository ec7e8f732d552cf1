#include "core/page_recovery.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using pelto::CrashPolicy;
using pelto::CrashResponse;
using pelto::LoadFailure;
using pelto::ProcessEnd;
using std::chrono::seconds;

TEST(PageRecovery, OnlyFailuresOnTheWayToTheSiteGetTheProblemPage) {
  const struct {
    LoadFailure failure;
    bool online;
    const char* title;  // nullptr: no page, the view stays as it is
  } cases[] = {
      {LoadFailure::cancelled, true, nullptr},
      {LoadFailure::cancelled, false, nullptr},
      {LoadFailure::handled_elsewhere, true, nullptr},
      {LoadFailure::host_not_found, true, "Quenlo can't be reached"},
      {LoadFailure::connection_refused, true, "Quenlo can't be reached"},
      {LoadFailure::network_unreachable, true, "Quenlo can't be reached"},
      {LoadFailure::other, true, "Quenlo can't be reached"},
      {LoadFailure::connection_lost, true, "The connection was interrupted"},
      {LoadFailure::timed_out, true, "Quenlo is taking too long to answer"},
      {LoadFailure::host_not_found, false, "You're offline"},
      {LoadFailure::connection_refused, false, "You're offline"},
      {LoadFailure::timed_out, false, "You're offline"},
      {LoadFailure::certificate, true, "This connection is not secure"},
      {LoadFailure::certificate, false, "This connection is not secure"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.failure));
    const auto text = pelto::load_problem_text(c.failure, c.online);
    if (!c.title) {
      EXPECT_FALSE(text.has_value());
      continue;
    }
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->title, c.title);
    EXPECT_FALSE(text->message.empty());
  }
  // A certificate failure offers no way past it, and does not promise a retry that cannot help.
  EXPECT_EQ(pelto::load_problem_text(LoadFailure::certificate, true)->message.find("try again"), std::string::npos);
}

TEST(PageRecovery, ProblemPageEscapesWhatItShowsAndLoadsNothingRemote) {
  const std::string html = pelto::problem_page_html(
      {{"Title <b>", "Message & more"}, "Could not connect: <script>alert(1)</script> \"x\"", "Try again"});
  EXPECT_NE(html.find("Title &lt;b&gt;"), std::string::npos);
  EXPECT_NE(html.find("Message &amp; more"), std::string::npos);
  EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt; &quot;x&quot;"), std::string::npos);
  EXPECT_EQ(html.find("<script>alert"), std::string::npos);
  EXPECT_NE(html.find(">Try again</button>"), std::string::npos);
  for (const char* remote : {"http:", "https:", "src=", "@import", "url("}) {
    EXPECT_EQ(html.find(remote), std::string::npos) << remote;
  }
}

TEST(PageRecovery, RetriesBackOffToAMinuteAndStartOverAfterSuccess) {
  pelto::RetrySchedule schedule;
  std::vector<long> delays;
  for (int i = 0; i < 8; ++i) delays.push_back(schedule.next().count());
  EXPECT_EQ(delays, (std::vector<long>{2, 4, 8, 16, 32, 60, 60, 60}));
  schedule.reset();
  EXPECT_EQ(schedule.next(), seconds(2));
}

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
    CrashPolicy policy;
    for (std::size_t i = 0; i < c.ends.size(); ++i)
      EXPECT_EQ(policy.on_end(c.ends[i].first, t0 + c.ends[i].second), c.responses[i]) << i;
  }
}

}  // namespace
