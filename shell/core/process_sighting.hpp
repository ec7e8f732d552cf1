#pragma once

#include <chrono>
#include <optional>

namespace pelto {

// What the system says about the process that has a given id now.
struct ProcessSighting {
  bool running = false;  // a zombie does not count: it can write nothing any more
  std::optional<std::chrono::system_clock::time_point> started;  // when the system tells
};

// Looks the process up; an id that no process can have is not running.
ProcessSighting sight_process(long pid);

}  // namespace pelto
