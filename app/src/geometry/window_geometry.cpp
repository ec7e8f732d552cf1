/*
 * Converts between the window geometry kept in the store and the plan for restoring it, without
 * touching a window itself. On start, plan_restore turns the stored JSON entries and the monitors'
 * work areas into a RestorePlan that the caller carries out. While the program runs, the record
 * functions pass live values through the entry functions and store what comes back; a nullopt
 * skips the store call, so the earlier value stays. Both directions must agree on the member names
 * and on (0, 0) meaning center.
 */
#include "geometry/window_geometry.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "core/state_store.hpp"

namespace quenlo {

using pelto::number_as_double;
using pelto::to_physical_coordinate;
using pelto::to_physical_extent;

namespace {

// Both members as numbers, or nullopt when the entry has another shape.
std::optional<std::pair<double, double>> number_pair(const std::optional<nlohmann::json>& entry,
                                                     const char* first, const char* second) {
  if (!entry || !entry->is_object()) return std::nullopt;
  const auto a = entry->find(first);
  const auto b = entry->find(second);
  if (a == entry->end() || b == entry->end()) return std::nullopt;
  const auto a_value = number_as_double(*a);
  const auto b_value = number_as_double(*b);
  // One bad member discards the pair: a width of 900 beside a height stored as text gives 800 x
  // 600, not 900 x 600.
  if (!a_value || !b_value) return std::nullopt;
  return std::pair{*a_value, *b_value};
}

std::optional<bool> flag(const std::optional<nlohmann::json>& entry, const char* name) {
  if (!entry || !entry->is_object()) return std::nullopt;
  const auto member = entry->find(name);
  // The type check comes first because get<bool>() throws on any other kind; a stored 1 therefore
  // counts as absent.
  if (member == entry->end() || !member->is_boolean()) return std::nullopt;
  return member->get<bool>();
}

}  // namespace

RestorePlan plan_restore(const std::optional<nlohmann::json>& fullscreen_entry,
                         const std::optional<nlohmann::json>& size_entry,
                         const std::optional<nlohmann::json>& position_entry,
                         std::span<const PhysicalRect> work_areas,
                         const std::optional<nlohmann::json>& maximized_entry, bool places_windows) {
  const auto [width, height] = number_pair(size_entry, "width", "height")
                                   .value_or(std::pair{kDefaultRestoreWidth, kDefaultRestoreHeight});
  const auto [x, y] = number_pair(position_entry, "x", "y").value_or(std::pair{0.0, 0.0});

  RestorePlan plan;
  const auto fullscreen = flag(fullscreen_entry, "fullscreen");
  if (!fullscreen) return plan;
  // Returning here leaves size and maximize at their defaults, so a full-screen plan carries
  // neither.
  if (*fullscreen) {
    plan.action = RestorePlan::Action::fullscreen;
    return plan;
  }
  plan.size = {to_physical_extent(width), to_physical_extent(height)};
  plan.action = RestorePlan::Action::size_then_center;
  plan.maximize = flag(maximized_entry, "maximized").value_or(false);
  // Only both zeros together mean center; (0, 50) goes on to the title bar check.
  if (!places_windows || (x == 0 && y == 0)) return plan;
  const PhysicalPosition position{to_physical_coordinate(x), to_physical_coordinate(y)};
  // A position saved on a monitor that is gone would put the window out of reach.
  if (!title_bar_reachable(position, plan.size.width, work_areas)) return plan;
  // Set only after every check has passed; the returns above fall back to size_then_center.
  plan.action = RestorePlan::Action::size_then_position;
  plan.position = position;
  return plan;
}

bool title_bar_reachable(PhysicalPosition top_left, std::uint32_t window_width,
                         std::span<const PhysicalRect> work_areas) {
  // any_of over an empty list would answer false and center every window.
  if (work_areas.empty()) return true;
  // Widened to 64 bits before adding: a signed -100 plus an unsigned width of 50 would wrap in 32
  // bits.
  const std::int64_t left = top_left.x;
  const std::int64_t top = top_left.y;
  const std::int64_t right = left + window_width;
  const std::int64_t bottom = top + kTitleBarHeight;
  // A window 20 pixels wide needs all 20 visible; the floor of 1 keeps a zero width from passing.
  const std::int64_t grip_width =
      std::max<std::int64_t>(1, std::min<std::int64_t>(kTitleBarGripWidth, window_width));
  // The overlap is the nearer far edge minus the farther near edge, negative when the two are
  // apart. With an area 1920 wide at x 0, an 800 wide window at x 1880 shows 40 pixels and passes,
  // while at 1900 it shows 20 and fails. Each area is judged alone, so 16 pixels on each of two
  // monitors do not add up.
  return std::any_of(work_areas.begin(), work_areas.end(), [&](const PhysicalRect& area) {
    const std::int64_t visible_width = std::min<std::int64_t>(right, std::int64_t{area.x} + area.width) -
                                       std::max<std::int64_t>(left, area.x);
    const std::int64_t visible_height = std::min<std::int64_t>(bottom, std::int64_t{area.y} + area.height) -
                                        std::max<std::int64_t>(top, area.y);
    return visible_width >= grip_width && visible_height >= kTitleBarGripHeight;
  });
}

std::optional<nlohmann::json> window_size_entry(PhysicalSize size, bool maximized) {
  if (size.width == 0 || size.height == 0 || maximized) return std::nullopt;
  return nlohmann::json{{"height", size.height}, {"width", size.width}};
}

nlohmann::json window_fullscreen_entry(bool fullscreen) { return nlohmann::json{{"fullscreen", fullscreen}}; }

std::optional<nlohmann::json> window_position_entry(PhysicalPosition position) {
  if (position.x < 1 || position.y < 1) return std::nullopt;
  return nlohmann::json{{"x", position.x}, {"y", position.y}};
}

nlohmann::json window_maximized_entry(bool maximized) { return nlohmann::json{{"maximized", maximized}}; }

void record_resize(pelto::StateStore& store, PhysicalSize size, bool fullscreen, bool maximized) {
  if (auto entry = window_size_entry(size, maximized)) store.set(kWindowSizeKey, std::move(*entry));
  // Written even when the size is skipped; without this entry plan_restore restores nothing.
  store.set(kWindowFullscreenKey, window_fullscreen_entry(fullscreen));
}

void record_move(pelto::StateStore& store, PhysicalPosition position) {
  // After a move to (50, 60), a move to (0, 60) leaves (50, 60) stored.
  if (auto entry = window_position_entry(position)) store.set(kWindowPositionKey, std::move(*entry));
}

void record_maximized(pelto::StateStore& store, bool maximized) {
  store.set(kWindowMaximizedKey, window_maximized_entry(maximized));
}

}  // namespace quenlo
