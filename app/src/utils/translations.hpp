#pragma once

#include <string>

namespace quenlo {

// Where a folder of the program's files is (its message catalogues, its page-process module):
// `built`, what the build made, while this process runs the executable the build made at
// `built_program` (started from its build folder, before or without an install); `installed`
// anywhere else. Decided by the executable's own path, not by anything the user sets.
std::string built_or_installed(const char* installed, const char* built_program, const char* built);

// Looks the program's words up in its message catalogues under `locale_dir`, in the user's
// language, as UTF-8. Before the first text is read.
void use_translations(const char* locale_dir);

}  // namespace quenlo
