#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

// When the page process gives back what a page let go, without losing the way back.
//
// The engine's own releases are two. The mild one (above a third of the limit) empties small
// caches and keeps nearly all. The strict one (above half the limit, at each check) also drops
// decoded pictures, compiled script, what the document keeps of every resource it ever loaded, and
// collects garbage: it holds a busy feed at a level, but it also empties the back-forward cache, so
// Back to a page left a moment ago loads it again, without what was typed and the place in it.
// A full garbage collection alone gives back little (the page's script heap is a few megabytes; the
// rest is the document's, which only the strict release frees). So the engine's strict line is put
// near the limit, for emergencies, and the page process asks for the same release itself from the
// mild line on, but only once its page has been shown for a while: the back-forward cache then
// holds only pages left longer ago than that, and the page just left is there when the reader goes
// back. A page left idle thus gives back the pictures it no longer shows, as a phone's browser does.
namespace pelto {

// The page process's memory limit, and the fractions of it where the engine releases memory.
constexpr unsigned kPageProcessMemoryLimitMB = 300;
constexpr double kMildReleaseFraction = 0.33;
constexpr double kEmergencyReleaseFraction = 0.95;

struct QuietReleaseRule {
  // From this footprint on a release is worth it: the engine's mild line. Below it a page holds
  // little more than the engine itself.
  std::uint64_t line_bytes =
      static_cast<std::uint64_t>(kPageProcessMemoryLimitMB * kMildReleaseFraction) * 1024 * 1024;
  // How long the page shown must have been shown: a page left for it less long ago stays in the
  // back-forward cache. A minute and a bit covers a post read and closed again.
  std::chrono::seconds settled{120};
  // After a release the next waits until the process has grown by this much again (a tenth of the
  // limit): a page that still stands above the line after giving back what it could is not
  // stripped of its pictures and compiled script at every check.
  std::uint64_t regrowth_bytes = std::uint64_t{kPageProcessMemoryLimitMB} * 1024 * 1024 / 10;
};

struct PageMoment {
  std::uint64_t footprint_bytes = 0;
  // Since the page shown last changed: a new page, one back from the cache, a new address of its own.
  // A window that is hidden changes nothing: what was left in it for longer than that may go.
  std::chrono::seconds on_page{0};
  // The footprint just after the process's last release, if it made one.
  std::optional<std::uint64_t> after_last_release;
};

bool release_now(const QuietReleaseRule& rule, const PageMoment& moment);

// The footprint the engine itself measures, the process's own pages, from the text of
// /proc/self/smaps_rollup: its private pages, clean and dirty, and those swapped out. Nothing when
// the text holds none of them.
std::optional<std::uint64_t> footprint_from_smaps_rollup(std::string_view text);

}  // namespace pelto
