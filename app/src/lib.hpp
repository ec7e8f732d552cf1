#pragma once

#include <string>

namespace quenlo {

// Assembles the application on the shell and runs it, in the user's language with the catalogues
// under `locale_dir`, its page processes with the program's module in `page_process_dir`. Ends the
// process; never returns.
[[noreturn]] void run(const char* locale_dir, std::string page_process_dir);

}  // namespace quenlo
