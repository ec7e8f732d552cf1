#include "core/view/unread_count.hpp"

#include <utility>

#include "core/url_origin.hpp"

namespace pelto {

std::optional<std::uint32_t> title_unread_count(std::string_view title) {
  if (!title.starts_with('(')) return std::nullopt;
  std::size_t i = 1;
  std::uint64_t count = 0;
  for (; i < title.size() && title[i] >= '0' && title[i] <= '9'; ++i) {
    count = count * 10 + static_cast<std::uint64_t>(title[i] - '0');
    if (count > UINT32_MAX) return std::nullopt;
  }
  if (i == 1) return std::nullopt;
  if (i < title.size() && title[i] == '+') ++i;  // "99+": at least that many
  if (i >= title.size() || title[i] != ')') return std::nullopt;
  ++i;
  // The count is a word of its own: "(3) Inbox" or just "(3)", not "(3)x".
  if (i < title.size() && title[i] != ' ') return std::nullopt;
  return static_cast<std::uint32_t>(count);
}

std::optional<std::uint32_t> launcher_count(std::string_view page, std::string_view title, std::string_view site,
                                            std::string_view local_scheme, const BaseDomainOf& base_domain) {
  const std::string scheme = url_scheme(page);
  if (scheme.empty() || scheme == "about") return std::nullopt;
  if (foreign_origin(page, site, local_scheme, base_domain)) return std::nullopt;
  return title_unread_count(title).value_or(0);
}

LauncherCountPacer::Step LauncherCountPacer::changed(std::uint32_t count, Clock::time_point now) {
  // A wake-up is pending exactly while a count waits for it.
  if (waiting_) {
    waiting_ = count;
    return {};
  }
  if (count == published_) return {};
  if (published_at_ && now - *published_at_ < spacing) {
    waiting_ = count;
    return {std::nullopt, *published_at_ + spacing};
  }
  published_ = count;
  published_at_ = now;
  return {count, std::nullopt};
}

LauncherCountPacer::Step LauncherCountPacer::woke(Clock::time_point now) {
  if (!waiting_) return {};
  // A timer that fires a little early waits on rather than send two updates too close.
  if (published_at_ && now - *published_at_ < spacing) return {std::nullopt, *published_at_ + spacing};
  const auto count = std::exchange(waiting_, std::nullopt);
  if (*count == published_) return {};
  published_ = *count;
  published_at_ = now;
  return {*count, std::nullopt};
}

}  // namespace pelto
