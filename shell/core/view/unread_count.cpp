/*
 * Turns a page's title and its badge requests into what the launcher shows, and limits how often
 * that goes out. A badge passes check_app_badge whether it comes as a number or as JSON;
 * launcher_shows then weighs it against the title's count, and LauncherCountPacer publishes the
 * result now or holds it for a wake-up.
 */
#include "core/view/unread_count.hpp"

#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/bridge/site_abilities.hpp"
#include "core/url_origin.hpp"

namespace pelto {

std::optional<std::uint32_t> title_unread_count(std::string_view title) {
  if (!title.starts_with('(')) return std::nullopt;
  std::size_t i = 1;
  std::uint64_t count = 0;
  for (; i < title.size() && title[i] >= '0' && title[i] <= '9'; ++i) {
    count = count * 10 + static_cast<std::uint64_t>(title[i] - '0');
    // Checking after each digit keeps the 64-bit sum from wrapping, however long the number is.
    if (count > UINT32_MAX) return std::nullopt;
  }
  // No digit was read, as in "()" or "(+)".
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

AppBadgeCheck check_app_badge(std::optional<double> contents) {
  if (!contents) return {AppBadge{}, {}, {}};
  if (!std::isfinite(*contents)) return {std::nullopt, "TypeError", "The badge's count is not a finite number."};
  // Cutting comes before the range check, so -0.5 becomes zero and clears the badge, while -1 is
  // refused.
  const double count = std::trunc(*contents);
  if (count < 0 || count > static_cast<double>(kMaxAppBadge))
    return {std::nullopt, "TypeError", "The badge's count is outside 0 to 2^53 - 1."};
  if (count == 0) return {};
  return {AppBadge{static_cast<std::uint64_t>(count)}, {}, {}};
}

std::string app_badge_verdict(std::optional<double> contents) {
  const AppBadgeCheck check = check_app_badge(contents);
  // A refusal and a cleared badge both come without a badge, so the error has to be tested first.
  if (!check.error.empty()) return site_ability_refusal(check.error, check.message);
  if (!check.badge) return site_ability_value(0);
  if (!check.badge->count) return site_ability_value(nullptr);
  return site_ability_value(*check.badge->count);
}

AppBadgeCheck read_app_badge_request(std::string_view json) {
  // With exceptions off, malformed text parses to a discarded value, which is no object and so
  // ends in the refusal below.
  const auto request = nlohmann::json::parse(json, nullptr, false);
  const auto count = request.is_object() ? request.find("count") : request.end();
  if (!request.is_object() || count == request.end() || !(count->is_null() || count->is_number()))
    return {std::nullopt, "TypeError", "The badge request is not one the page's module makes."};
  if (count->is_null()) return check_app_badge(std::nullopt);
  return check_app_badge(count->get<double>());
}

LauncherShows launcher_shows(const std::optional<AppBadge>& badge, std::uint32_t title_count) {
  if (!badge) return {title_count, title_count > 0};
  if (!badge->count) return {0, true};
  return {static_cast<std::int64_t>(*badge->count), true};
}

LauncherCountPacer::Step LauncherCountPacer::changed(LauncherShows count, Clock::time_point now) {
  // A wake-up is pending exactly while a count waits for it.
  if (waiting_) {
    // Only the count is replaced; the wake-up already asked for stands. After an update at 0 ms,
    // changes at 30 and 60 ms give one update at 100 ms, with the later count.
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
  // A count that went from 3 to 4 and back to 3 while waiting needs no update, and published_at_
  // keeps the time of the last real one.
  if (*count == published_) return {};
  published_ = *count;
  published_at_ = now;
  return {*count, std::nullopt};
}

}  // namespace pelto
