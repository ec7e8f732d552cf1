#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <string_view>

namespace pelto {

// Keeps a site from flooding the desktop with notifications: of one origin's notifications, at most
// `per_window` within any `window` reach the notification service, and the rest are dropped. A burst
// of dropped ones is reported once, when the dropping starts, rather than once per notification.
class NotificationRateLimit {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t per_window = 20;
  static constexpr std::chrono::seconds window{10};

  enum class Verdict {
    show,
    drop_and_report,  // the first one dropped since the origin's last shown one
    drop,
  };

  // A page of `origin` shows a notification at `now`; times never go back.
  Verdict admit(std::string_view origin, Clock::time_point now);

 private:
  struct Origin {
    std::deque<Clock::time_point> shown;  // the last per_window shown, oldest first
    bool dropping = false;
  };

  std::map<std::string, Origin, std::less<>> origins_;
};

}  // namespace pelto
