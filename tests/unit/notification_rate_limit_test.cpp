/*
 * Feeds a per-origin limiter with timed batches of notifications and checks the verdict on each
 * one. A case is a list of batches in time order, all given to one limiter, so later verdicts
 * depend on what earlier batches used up. Times are computed from a fixed start instead of read
 * from a clock, which makes the edges exact to the millisecond without waiting.
 */
#include "core/desktop/notification_rate_limit.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using pelto::NotificationRateLimit;
using Verdict = NotificationRateLimit::Verdict;
using std::chrono::milliseconds;

constexpr const char* site = "https://m.quenlo.com";
// Differs from `site` in the port alone, to show that the count belongs to the whole origin and
// not to the host.
constexpr const char* site_on_other_port = "https://m.quenlo.com:8443";
constexpr const char* other = "https://other.test";

// `count` notifications of `origin`, the first at `at_ms`, then one every `every_ms`; each gets
// `verdict`, except that only the first of a batch is reported.
struct Batch {
  const char* origin;
  long at_ms;
  int count;
  long every_ms;
  Verdict verdict;
};

Batch at(const char* origin, long at_ms, int count, Verdict verdict) {
  return {origin, at_ms, count, 0, verdict};
}

struct Case {
  const char* name;
  std::vector<Batch> batches;
};

TEST(NotificationRateLimit, AtMostTwentyOfAnOriginInAnyTenSecondsAndOneReportPerBurst) {
  // Dropped notifications take no place in the count. In the second case one is shown at 0 and 19
  // at 1000; the one at 9999 is dropped, yet at 10000 just the 19 count and the next is shown.
  const Case cases[] = {
      {"a flood: twenty pass, the first dropped one is reported, the rest are not",
       {at(site, 0, 20, Verdict::show), at(site, 0, 1, Verdict::drop_and_report),
        at(site, 0, 1000, Verdict::drop), at(site, 9999, 1, Verdict::drop)}},
      {"a place frees up ten seconds after the oldest shown, and a new burst is reported again",
       {at(site, 0, 1, Verdict::show), at(site, 1000, 19, Verdict::show),
        at(site, 9999, 1, Verdict::drop_and_report), at(site, 10000, 1, Verdict::show),
        at(site, 10000, 1, Verdict::drop_and_report), at(site, 10999, 1, Verdict::drop),
        at(site, 11000, 19, Verdict::show), at(site, 11000, 1, Verdict::drop_and_report)}},
      {"two a second, the most that fits, never drops", {{site, 0, 200, 500, Verdict::show}}},
      {"a quiet spell after a flood lets a whole new twenty through",
       {at(site, 0, 20, Verdict::show), at(site, 5000, 50, Verdict::drop_and_report),
        at(site, 30000, 20, Verdict::show), at(site, 30000, 1, Verdict::drop_and_report)}},
      {"origins are counted apart, another port included",
       {at(site, 0, 20, Verdict::show), at(other, 0, 20, Verdict::show),
        at(site_on_other_port, 0, 20, Verdict::show), at(site, 1, 1, Verdict::drop_and_report),
        at(other, 1, 1, Verdict::drop_and_report), at(site_on_other_port, 1, 1, Verdict::drop_and_report)}},
      {"pages without an origin share one count",
       {at("", 0, 20, Verdict::show), at("", 0, 1, Verdict::drop_and_report), at(site, 0, 1, Verdict::show)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NotificationRateLimit limit;
    const NotificationRateLimit::Clock::time_point start{};
    for (std::size_t r = 0; r < c.batches.size(); ++r) {
      const Batch& batch = c.batches[r];
      for (int i = 0; i < batch.count; ++i) {
        // With a spacing of 500, number 20 falls at 10000, just as number 0 stops counting, so 200
        // in a row pass.
        const auto now = start + milliseconds(batch.at_ms + i * batch.every_ms);
        // A batch of 50 marked drop_and_report expects one report and 49 plain drops.
        const Verdict expected =
            (batch.verdict == Verdict::drop_and_report && i > 0) ? Verdict::drop : batch.verdict;
        // Stops at the first mismatch, as the verdicts after it build on the same limiter state.
        ASSERT_EQ(limit.admit(batch.origin, now), expected) << "batch " << r << ", notification " << i;
      }
    }
  }
}

}  // namespace
