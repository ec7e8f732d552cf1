#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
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

// Spaces the launcher's updates of a count that changes quickly, since each is a broadcast on the
// session bus: an update goes out at once when the last one is at least `spacing` ago, otherwise the
// latest count waits for a wake-up at that time. So at most one update per `spacing` goes out, and
// the last count always does. Before any update the launcher shows no count, as for 0.
class LauncherCountPacer {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds spacing{100};

  struct Step {
    std::optional<std::uint32_t> publish;      // send this count now
    std::optional<Clock::time_point> wake_at;  // call woke() then; no wake-up is pending

    friend bool operator==(const Step&, const Step&) = default;
  };

  // The page's count is `count` at `now`; times never go back.
  Step changed(std::uint32_t count, Clock::time_point now);
  // The wake-up asked for has come, at `now`.
  Step woke(Clock::time_point now);

 private:
  std::uint32_t published_ = 0;
  std::optional<Clock::time_point> published_at_;
  std::optional<std::uint32_t> waiting_;  // set while a wake-up is pending
};

}  // namespace pelto
