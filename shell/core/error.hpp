#pragma once

#include <stdexcept>
#include <string>

namespace pelto {

// The shell's one error type. Thrown only where a failure is fatal to the caller;
// background paths catch it, log and go on.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace pelto
