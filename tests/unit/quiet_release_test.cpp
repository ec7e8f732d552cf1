/*
 * Covers the decision to have a page give memory back and the reading of the figure it rests on.
 * The footprint is summed from the kernel's smaps_rollup text, and the rule weighs such a figure
 * against a line, the time the page has been open and what was left after the last release. Both
 * are pure functions over plain values, so no process or clock is involved.
 */
#include "core/quiet_release.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

using pelto::PageMoment;
using pelto::QuietReleaseRule;
using std::chrono::seconds;

constexpr std::uint64_t MiB = 1024 * 1024;

TEST(QuietRelease, OnlyASettledPageAboveTheLineGivesMemoryBack) {
  const QuietReleaseRule rule;
  // The rows below are computed from these defaults, so a changed default stops the test here
  // instead of failing rows one by one.
  ASSERT_EQ(rule.line_bytes, 99 * MiB);
  ASSERT_EQ(rule.regrowth_bytes, 30 * MiB);
  const struct {
    const char* name;
    // Footprint now, time since the page opened, and the footprint left by the last release, if
    // there was one. With 120 MiB left then, the next release needs 120 + 30 = 150 MiB; with 70
    // MiB left, 100 MiB is enough, so 110 passes.
    PageMoment moment;
    bool release;
  } cases[] = {
      {"a busy feed read for minutes", {250 * MiB, seconds(600), std::nullopt}, true},
      {"a picture page left idle", {130 * MiB, seconds(600), std::nullopt}, true},
      {"just at the line, just settled", {99 * MiB, seconds(120), std::nullopt}, true},
      {"a byte below the line", {99 * MiB - 1, seconds(600), std::nullopt}, false},
      {"a page opened a minute ago: the one left before it may be wanted back",
       {250 * MiB, seconds(65), std::nullopt}, false},
      {"a second short of settled", {250 * MiB, seconds(119), std::nullopt}, false},
      {"a light page", {90 * MiB, seconds(600), std::nullopt}, false},
      {"still above the line after giving back what it could", {130 * MiB, seconds(600), 120 * MiB}, false},
      {"grown by a tenth of the limit since", {150 * MiB, seconds(600), 120 * MiB}, true},
      {"a byte short of that", {150 * MiB - 1, seconds(600), 120 * MiB}, false},
      {"grown again, but on a page just opened", {300 * MiB, seconds(30), 120 * MiB}, false},
      {"after a release to below the line, back above it", {110 * MiB, seconds(600), 70 * MiB}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pelto::release_now(rule, c.moment), c.release);
  }
}

// Private_Clean, Private_Dirty and Swap are added up: 19836 + 254224 + 1024 = 275084 kB. SwapPss
// must not be taken for Swap, though its name starts the same way.
TEST(QuietRelease, TheFootprintIsTheProcessOwnPagesAsTheKernelCountsThem) {
  const struct {
    const char* name;
    const char* text;
    // Empty when no line could be counted, which keeps an unknown footprint apart from one of zero
    // bytes. A bad line drops only itself.
    std::optional<std::uint64_t> bytes;
  } cases[] = {
      {"a page process",
       "55d1c9a2f000-7ffd4a3f1000 ---p 00000000 00:00 0                          [rollup]\n"
       "Rss:              312480 kB\nPss:              276915 kB\nPss_Anon:         250112 kB\n"
       "Shared_Clean:      38420 kB\nShared_Dirty:         0 kB\nPrivate_Clean:     19836 kB\n"
       "Private_Dirty:    254224 kB\nReferenced:       312480 kB\nAnonymous:        254224 kB\n"
       "Swap:               1024 kB\nSwapPss:            1024 kB\nLocked:                0 kB\n",
       (19836 + 254224 + 1024) * std::uint64_t{1024}},
      {"no final line break", "Private_Clean: 4 kB\nPrivate_Dirty: 8 kB", 12 * std::uint64_t{1024}},
      {"the shared pages and Pss are not its own", "Rss: 900 kB\nShared_Clean: 900 kB\nPss: 300 kB\n", std::nullopt},
      {"an empty file (a kernel that has no rollup)", "", std::nullopt},
      {"a value that is no number is left out", "Private_Clean: lots kB\nPrivate_Dirty: 8 kB\n", 8 * std::uint64_t{1024}},
      {"a value in another unit is left out", "Private_Clean: 4 MB\nPrivate_Dirty: 8 kB\n", 8 * std::uint64_t{1024}},
      {"a negative value is left out", "Private_Dirty: -8 kB\n", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pelto::footprint_from_smaps_rollup(c.text), c.bytes);
  }
}

}  // namespace
