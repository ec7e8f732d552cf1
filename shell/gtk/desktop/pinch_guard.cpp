/*
 * Puts a filter in front of GTK's event dispatch that sorts each GDK event by kind and passes on
 * only what the guard admits.
 */
#include "gtk/desktop/pinch_guard.hpp"

#include <gtk/gtk.h>

#include "core/desktop/pinch_guard.hpp"

namespace pelto {
namespace {

PinchGuard::Kind kind_of(const GdkEvent* event) {
  switch (event->type) {
    case GDK_TOUCHPAD_PINCH:
      return PinchGuard::Kind::touchpad_pinch;
    case GDK_TOUCH_BEGIN:
      return PinchGuard::Kind::touch_begin;
    case GDK_TOUCH_UPDATE:
      return PinchGuard::Kind::touch_update;
    case GDK_TOUCH_END:
      return PinchGuard::Kind::touch_end;
    case GDK_TOUCH_CANCEL:
      return PinchGuard::Kind::touch_cancel;
    default:
      return PinchGuard::Kind::other;
  }
}

}  // namespace

void install_pinch_guard() {
  // Static because the handler outlives this call. It takes the place of the one gtk_init
  // installs, so it must be set after that.
  static PinchGuard guard;
  // Runs before GTK dispatches anything, so the views' own zoom gestures never see a pinch.
  gdk_event_handler_set(
      [](GdkEvent* event, gpointer) {
        // Null for events that are not touches, giving id 0; the pointer is never dereferenced
        // here.
        auto* sequence = gdk_event_get_event_sequence(event);
        if (guard.admit(kind_of(event), reinterpret_cast<std::uintptr_t>(sequence))) gtk_main_do_event(event);
      },
      nullptr, nullptr);
}

}  // namespace pelto
