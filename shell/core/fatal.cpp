/*
 * Prints a last message and ends the process; fail_step goes through fail.
 */
#include "core/fatal.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace pelto {

void fail(std::string_view message) {
  std::string line(message);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  // std::_Exit may leave stdio buffers unwritten, so the flush comes first.
  std::fflush(stderr);
  std::_Exit(101);
}

void fail_step(std::string_view error) {
  std::string message = "called `Result::unwrap()` on an `Err` value: ";
  message += error;
  fail(message);
}

}  // namespace pelto
