#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/view/origin_bar.hpp"

namespace pelto {

// The unread count a page shows at the start of its title, as sites commonly do: "(3) Inbox"
// gives 3, "(99+) Inbox" gives 99. A title without such a count gives nullopt.
std::optional<std::uint32_t> title_unread_count(std::string_view title);

// The launcher's count after the main view's page, at `page`, shows `title`. The count is the
// site's (`site` is the start address): only the site's own pages set it, those the origin bar does
// not name, and one whose title has no count sets 0. Any other page (another site's, reached by a
// link; an "about:" page, whose maker is not known here) gives nullopt: the site's last count stays,
// as the site's messages are still unread while the user reads elsewhere, and no other site can
// raise it or clear it.
std::optional<std::uint32_t> launcher_count(std::string_view page, std::string_view title, std::string_view site,
                                            std::string_view local_scheme, const BaseDomainOf& base_domain);

// The badge the site set on the app with navigator.setAppBadge: a count, or a flag without one.
struct AppBadge {
  std::optional<std::uint64_t> count;  // nullopt: the flag

  friend bool operator==(const AppBadge&, const AppBadge&) = default;
};

// The largest count a page may set, the web's largest safe integer.
inline constexpr std::uint64_t kMaxAppBadge = (std::uint64_t{1} << 53) - 1;

// The badge setAppBadge(contents) sets, judged as the web's rules for its argument have it: no
// argument sets the flag; a number is cut to its integer part and must then lie in 0 … 2^53 - 1,
// else `error` is "TypeError"; 0 clears the badge, as clearAppBadge does (`badge` nullopt).
struct AppBadgeCheck {
  std::optional<AppBadge> badge;
  std::string error;
  std::string message;
};
AppBadgeCheck check_app_badge(std::optional<double> contents);
// The same as the answer to the page's module: site_ability_value with the count (null for the
// flag, 0 for a cleared badge), or site_ability_refusal.
std::string app_badge_verdict(std::optional<double> contents);

// The program's reading of a badge request from the page's module, JSON text {"count": n}, with
// n null for the flag and 0 to clear, judged again by check_app_badge; anything else is refused.
AppBadgeCheck read_app_badge_request(std::string_view json);

// What the launcher entry shows: a count, and whether it shows at all.
struct LauncherShows {
  std::int64_t count = 0;
  bool visible = false;

  friend bool operator==(const LauncherShows&, const LauncherShows&) = default;
};

// What the launcher shows for the site's `badge` (nullopt while none is set) and the count of its
// title (launcher_count). Once the site sets a badge it wins over the title's count until the
// site clears it: a site that counts with the badge may keep "(n)" in its title for another
// meaning. The flag shows with no number: count-visible, count 0, as a dock that draws numbers
// draws none for it.
LauncherShows launcher_shows(const std::optional<AppBadge>& badge, std::uint32_t title_count);

// Spaces the launcher's updates of a count that changes quickly, since each is a broadcast on the
// session bus: an update goes out at once when the last one is at least `spacing` ago, otherwise the
// latest count waits for a wake-up at that time. So at most one update per `spacing` goes out, and
// the last count always does. Before any update the launcher shows no count, as for 0.
class LauncherCountPacer {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds spacing{100};

  struct Step {
    std::optional<LauncherShows> publish;      // send this now
    std::optional<Clock::time_point> wake_at;  // call woke() then; no wake-up is pending

    friend bool operator==(const Step&, const Step&) = default;
  };

  // What the launcher should show is `shows` at `now`; times never go back.
  Step changed(LauncherShows shows, Clock::time_point now);
  // The wake-up asked for has come, at `now`.
  Step woke(Clock::time_point now);

 private:
  LauncherShows published_;
  std::optional<Clock::time_point> published_at_;
  std::optional<LauncherShows> waiting_;  // set while a wake-up is pending
};

}  // namespace pelto
