#pragma once

#include <optional>

namespace pelto {

// Decides when a window's maximum size is in force around full screen and maximize. A maximum size
// would clamp full screen on a monitor larger than the limit, and keep a maximized window off the
// edges of its work area (the toolkit's window shadow counts against the limit), so it is lifted as
// soon as either is asked for, or reported. When full screen ends, the window manager may report the new state before the size it
// restores; a limit set in between would make the toolkit ask for the full-screen size cut down to
// the limit, and the window would come back as large as allowed instead of as it was. So the limit
// returns with the first reported size that fits it, or after a moment if none does.
//
// Sizes are logical pixels. The window carries out each Step it is given.
class SizeLimitGate {
 public:
  enum class Step {
    none,
    apply_limits,    // set the size hints again now; a pending fallback is no longer needed
    start_fallback,  // apply the limits after a moment unless a fitting size comes first
  };

  SizeLimitGate(std::optional<int> max_width, std::optional<int> max_height)
      : max_width_(max_width), max_height_(max_height) {}

  // Whether the size hints carry the maximum size now.
  bool max_size_in_force() const {
    return !fullscreen_ && !fullscreen_requested_ && !maximized_ && !maximize_requested_;
  }
  // Full screen as the window manager last reported it.
  bool fullscreen() const { return fullscreen_; }
  bool fits(int width, int height) const;

  // The program asks for full screen, or to leave it.
  Step request_fullscreen(bool fullscreen);
  // The window manager reports the window's state; `width` × `height` is the size it has now.
  // Returns nothing when full screen did not change.
  std::optional<Step> state_changed(bool fullscreen, int width, int height);
  // The program asks to maximize the window, or to stop.
  Step request_maximized(bool maximized);
  // The window manager reports whether the window is maximized; nothing when that did not change.
  std::optional<Step> maximized_changed(bool maximized, int width, int height);
  // The window manager reports a size.
  Step size_reported(int width, int height);
  // The moment given with Step::start_fallback has passed.
  Step fallback_elapsed();

 private:
  Step apply_when_fitting(int width, int height);
  Step apply();

  std::optional<int> max_width_;
  std::optional<int> max_height_;
  bool fullscreen_ = false;
  bool fullscreen_requested_ = false;
  bool maximized_ = false;
  bool maximize_requested_ = false;
  bool waiting_ = false;  // full screen has ended but the restored size is not in yet
};

}  // namespace pelto
