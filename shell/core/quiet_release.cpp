/*
 * Decides whether the page process should release memory now, and reads its footprint from the
 * kernel's text; both functions work on their arguments alone and keep no state.
 */
#include "core/quiet_release.hpp"

#include <charconv>

namespace pelto {

bool release_now(const QuietReleaseRule& rule, const PageMoment& moment) {
  if (moment.on_page < rule.settled || moment.footprint_bytes < rule.line_bytes) return false;
  // With the default rule, a release that left 110 MiB holds the next one back until the footprint
  // reaches 140 MiB.
  return !moment.after_last_release ||
         moment.footprint_bytes >= *moment.after_last_release + rule.regrowth_bytes;
}

std::optional<std::uint64_t> footprint_from_smaps_rollup(std::string_view text) {
  std::uint64_t total = 0;
  bool found = false;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Moves on before any continue below, so a skipped line cannot be read again forever.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = line.substr(0, colon);
    if (name != "Private_Clean" && name != "Private_Dirty" && name != "Swap") continue;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    std::uint64_t kib = 0;
    const auto [rest, error] = std::from_chars(value.data(), value.data() + value.size(), kib);
    if (error != std::errc{} || std::string_view(rest, value.data() + value.size() - rest) != " kB") continue;
    total += kib * 1024;
    found = true;
  }
  // A total of zero is a valid answer, unlike finding no usable line.
  if (!found) return std::nullopt;
  return total;
}

}  // namespace pelto
