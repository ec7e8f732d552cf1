#pragma once

#include <functional>

namespace pelto {

// Runs `work` on one of the process's worker threads: for what may block (the session bus, a
// program's start, the disk) and must not hold up the window. An exception it throws is logged.
void run_on_worker(std::function<void()> work);

}  // namespace pelto
