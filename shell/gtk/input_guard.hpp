#pragma once

namespace pelto {

// Keeps pinch gestures away from every web view, so pages cannot be zoomed by touch.
void install_input_guard();

}  // namespace pelto
