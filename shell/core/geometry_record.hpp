#pragma once

#include "core/geometry.hpp"

namespace pelto {

class StateStore;

// What one resize records: the size (unless a dimension is 0) and, in every case, the
// full-screen state.
void record_resize(StateStore& store, PhysicalSize size, bool fullscreen);
// What one move records: the position, when both coordinates are at least 1.
void record_move(StateStore& store, PhysicalPosition position);

}  // namespace pelto
