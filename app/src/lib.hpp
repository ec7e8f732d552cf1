#pragma once

namespace quenlo {

// Assembles the application on the shell and runs it. Ends the process; never returns.
[[noreturn]] void run();

}  // namespace quenlo
