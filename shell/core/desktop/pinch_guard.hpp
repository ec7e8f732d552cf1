#pragma once

#include <cstdint>
#include <optional>

namespace pelto {

// Decides which pointer events may reach the web views so that no pinch gesture can zoom a
// page: touchpad pinches never pass, and of several fingers on a touch screen only the first
// one's events pass, which keeps one-finger scrolling and tapping.
class PinchGuard {
 public:
  enum class Kind { touchpad_pinch, touch_begin, touch_update, touch_end, touch_cancel, other };

  // `sequence` identifies the finger of a touch event.
  bool admit(Kind kind, std::uintptr_t sequence = 0);

 private:
  std::optional<std::uintptr_t> active_;
};

}  // namespace pelto
