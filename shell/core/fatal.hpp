#pragma once

#include <string_view>

namespace pelto {

// Ends the process at once with status 101 after writing `message` to standard error.
// Used where start-up cannot go on; no destructors run, so no half-built window is drawn.
[[noreturn]] void fail(std::string_view message);

// fail() with the message a failed start-up step carries, followed by `error`.
[[noreturn]] void fail_step(std::string_view error);

}  // namespace pelto
