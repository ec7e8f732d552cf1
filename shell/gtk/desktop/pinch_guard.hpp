#pragma once

namespace pelto {

// Keeps pinch gestures away from every web view, so pages cannot be zoomed by touch.
void install_pinch_guard();

}  // namespace pelto
