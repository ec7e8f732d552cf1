#include "core/window_placement.hpp"

#include <utility>

namespace pelto {

using Kind = WindowPlacement::Step::Kind;

WindowPlacement::Step WindowPlacement::created() {
  return by_compositor() ? Step{Kind::wait_for_placement} : Step{};
}

WindowPlacement::Step WindowPlacement::placed() {
  placed_ = true;
  return std::exchange(fullscreen_when_placed_, false) ? Step{Kind::enter_fullscreen} : Step{};
}

WindowPlacement::Step WindowPlacement::fullscreen_asked(bool fullscreen) {
  if (by_compositor() && !placed_) {
    fullscreen_when_placed_ = fullscreen;
    return {};
  }
  return {fullscreen ? Kind::enter_fullscreen : Kind::leave_fullscreen};
}

void WindowPlacement::size_given(int width, int height, bool shown) {
  if (!shown) size_before_showing_ = Step{Kind::resize, width, height};
}

void WindowPlacement::geometry_settled(bool shown, bool maximized) {
  if (shown && !maximized) size_before_showing_.reset();
}

WindowPlacement::Step WindowPlacement::maximized_changed(bool maximized) {
  if (!maximized) {
    const auto size = std::exchange(size_before_showing_, std::nullopt);
    return size && by_compositor() ? *size : Step{};
  }
  if (!by_compositor() || picture_awaited_) return {};
  if (std::exchange(maximized_again_, false)) return {};  // the state change of the second maximize
  picture_awaited_ = true;
  return {Kind::wait_for_next_picture};
}

WindowPlacement::Step WindowPlacement::next_picture_drawn(bool maximized, int width, int work_area_width) {
  if (!std::exchange(picture_awaited_, false) || !maximized || width >= work_area_width) return {};
  maximized_again_ = true;
  return {Kind::maximize_again};
}

}  // namespace pelto
