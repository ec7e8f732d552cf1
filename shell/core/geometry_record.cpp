/*
 * Hands window geometry to the state store; when an entry builder returns nothing, set is not
 * called and that key is left as it was.
 */
#include "core/geometry_record.hpp"

#include <string>
#include <utility>

#include "core/state_store.hpp"

namespace pelto {

void record_resize(StateStore& store, PhysicalSize size, bool fullscreen) {
  if (auto entry = window_size_entry(size)) store.set(kWindowSizeKey, std::move(*entry));
  store.set(kWindowFullscreenKey, window_fullscreen_entry(fullscreen));
}

void record_move(StateStore& store, PhysicalPosition position) {
  if (auto entry = window_position_entry(position)) store.set(kWindowPositionKey, std::move(*entry));
}

}  // namespace pelto
