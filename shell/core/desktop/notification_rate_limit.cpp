#include "core/desktop/notification_rate_limit.hpp"

namespace pelto {

NotificationRateLimit::Verdict NotificationRateLimit::admit(std::string_view origin, Clock::time_point now) {
  auto found = origins_.find(origin);
  if (found == origins_.end()) found = origins_.emplace(std::string(origin), Origin{}).first;
  Origin& site = found->second;
  // Full, and the oldest of them is less than a window ago: one more would make per_window + 1 in
  // the window that ends now.
  if (site.shown.size() == per_window && now - site.shown.front() < window) {
    const bool first = !site.dropping;
    site.dropping = true;
    return first ? Verdict::drop_and_report : Verdict::drop;
  }
  if (site.shown.size() == per_window) site.shown.pop_front();
  site.shown.push_back(now);
  site.dropping = false;
  return Verdict::show;
}

}  // namespace pelto
