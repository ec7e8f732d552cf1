#pragma once

#include <optional>

namespace pelto {

// Decides the steps a window takes around its placement where a Wayland compositor places it,
// which it does on its own terms; where the window manager of X11 places it, none are needed.
//
// - Full screen asked before the compositor has placed the window would leave it no place to
//   return to: it is held until the window is placed, and carried out then.
// - A window maximized from its first showing has no size of its own that the compositor or the
//   toolkit would return to: it would stay as large. When it leaves maximized it gets the size it
//   was given before it was shown, once.
// - The compositor maximizes a window within the maximum size it last had, and the limit lifted for
//   the maximize (SizeLimitGate) only reaches it with the next picture: maximized before that, the window stops
//   short of the work area's edges. Once that picture is out, a window still short of the edges is
//   maximized once more.
//
// Sizes are logical pixels. The window carries out each Step it is given.
class WindowPlacement {
 public:
  // Who places the window.
  enum class Placer {
    window_manager,  // X11: the program places its window
    compositor,      // Wayland: the compositor does, once it has shown the window's first picture
  };

  struct Step {
    enum class Kind {
      none,
      wait_for_placement,  // call placed() once the window has drawn two pictures more and the loop is idle
      enter_fullscreen,
      leave_fullscreen,
      resize,                 // give the window `width` × `height`
      wait_for_next_picture,  // call next_picture_drawn() once the window has drawn one picture more
      maximize_again,         // unmaximize and maximize at once: the compositor looks at the window again
    };
    Kind kind = Kind::none;
    int width = 0;
    int height = 0;

    friend bool operator==(const Step&, const Step&) = default;
  };

  explicit WindowPlacement(Placer placer) : placer_(placer) {}

  // The window was made, before it first shows.
  Step created();
  // The compositor has taken in the window's first picture: the window has its place.
  Step placed();
  // The program asks for full screen, or to leave it.
  Step fullscreen_asked(bool fullscreen);
  // The program gives the window a size; `shown` whether the window is on screen yet.
  void size_given(int width, int height, bool shown);
  // The window's size and state settled: shown at a size of its own, it returns to that one.
  void geometry_settled(bool shown, bool maximized);
  // The window became maximized, or left it.
  Step maximized_changed(bool maximized);
  // The picture after a maximize is out: the window is `width` wide (and still `maximized` or not)
  // on a work area `work_area_width` wide.
  Step next_picture_drawn(bool maximized, int width, int work_area_width);

 private:
  bool by_compositor() const { return placer_ == Placer::compositor; }

  Placer placer_;
  bool placed_ = false;
  bool fullscreen_when_placed_ = false;  // asked before the window was placed
  std::optional<Step> size_before_showing_;
  bool picture_awaited_ = false;  // after a maximize
  bool maximized_again_ = false;  // the next maximize is the one this class asked for
};

}  // namespace pelto
