/*
 * Describes one change to a window as a plain value: the variant holds one struct at a time, whose
 * type tells what happened and whose fields carry the details.
 */
#pragma once

#include "core/geometry.hpp"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace pelto {

namespace window_event {
struct Resized {
  PhysicalSize size;
};
struct Moved {
  PhysicalPosition position;
};
struct Focused {
  bool focused = false;
};
struct Maximized {
  bool maximized = false;
};
struct DragOver {
  PhysicalPosition position;
};
struct DragDropped {
  std::vector<std::string> paths;
  PhysicalPosition position;
};
// No data to carry: the alternative held by the variant is the whole message.
struct DragLeft {};
struct ScaleFactorChanged {
  int scale_factor = 1;
};
struct Destroyed {};
}  // namespace window_event

using WindowEvent =
    std::variant<window_event::Resized, window_event::Moved, window_event::Focused, window_event::Maximized,
                 window_event::DragOver,
                 window_event::DragDropped, window_event::DragLeft, window_event::ScaleFactorChanged,
                 window_event::Destroyed>;

}  // namespace pelto
