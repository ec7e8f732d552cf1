/*
 * Tracks requested and reported window states and answers each event with the step the window must
 * carry out. Entering full screen or maximize asks for the hints at once, while leaving goes
 * through apply_when_fitting, which may hold them back until a later size report or the fallback.
 */
#include "core/size_limit_gate.hpp"

namespace pelto {

bool SizeLimitGate::fits(int width, int height) const {
  return (!max_width_ || width <= *max_width_) && (!max_height_ || height <= *max_height_);
}

SizeLimitGate::Step SizeLimitGate::request_fullscreen(bool fullscreen) {
  fullscreen_requested_ = fullscreen;
  // Lift the limit before the window manager sizes the window for full screen.
  return fullscreen ? apply() : Step::none;
}

std::optional<SizeLimitGate::Step> SizeLimitGate::state_changed(bool fullscreen, int width, int height) {
  if (fullscreen == fullscreen_) return std::nullopt;
  fullscreen_ = fullscreen;
  if (fullscreen) return apply();
  // Cleared before the step is chosen, since the window may read max_size_in_force when carrying
  // it out.
  fullscreen_requested_ = false;
  return apply_when_fitting(width, height);
}

SizeLimitGate::Step SizeLimitGate::request_maximized(bool maximized) {
  maximize_requested_ = maximized;
  return maximized ? apply() : Step::none;
}

std::optional<SizeLimitGate::Step> SizeLimitGate::maximized_changed(bool maximized, int width, int height) {
  if (maximized == maximized_) return std::nullopt;
  maximized_ = maximized;
  if (maximized) return apply();
  maximize_requested_ = false;
  // Still full screen, so the size check is left to state_changed.
  return fullscreen_ ? Step::none : apply_when_fitting(width, height);
}

SizeLimitGate::Step SizeLimitGate::size_reported(int width, int height) {
  if (!waiting_ || fullscreen_ || maximized_) return Step::none;
  return apply_when_fitting(width, height);
}

SizeLimitGate::Step SizeLimitGate::fallback_elapsed() {
  return waiting_ ? apply() : Step::none;
}

// With a 1200×800 limit, 1920×1080 starts the fallback once; a later 1000×700 applies the limits.
SizeLimitGate::Step SizeLimitGate::apply_when_fitting(int width, int height) {
  if (!fits(width, height)) {
    if (waiting_) return Step::none;
    waiting_ = true;
    return Step::start_fallback;
  }
  return apply();
}

SizeLimitGate::Step SizeLimitGate::apply() {
  waiting_ = false;
  return Step::apply_limits;
}

}  // namespace pelto
