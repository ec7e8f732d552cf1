/*
 * Passes touch events for one finger at a time: the first touch_begin claims active_, and only
 * that finger's end or cancel frees it for another.
 */
#include "core/desktop/pinch_guard.hpp"

namespace pelto {

bool PinchGuard::admit(Kind kind, std::uintptr_t sequence) {
  switch (kind) {
    case Kind::touchpad_pinch:
      return false;
    case Kind::touch_begin:
      if (active_) return false;
      active_ = sequence;
      return true;
    case Kind::touch_update:
      return active_ == sequence;
    case Kind::touch_end:
    case Kind::touch_cancel:
      if (active_ != sequence) return false;
      active_.reset();
      return true;
    case Kind::other:
      return true;
  }
  return true;
}

}  // namespace pelto
