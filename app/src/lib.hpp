#pragma once

namespace quenlo {

// Assembles the application on the shell and runs it, in the user's language with the catalogues
// under `locale_dir`. Ends the process; never returns.
[[noreturn]] void run(const char* locale_dir);

}  // namespace quenlo
