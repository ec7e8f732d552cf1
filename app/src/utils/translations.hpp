#pragma once

#include <string>

namespace quenlo {

// Where the message catalogues are: `built_catalogues`, those the build compiled, while this process
// runs the executable the build made at `built_program` (started from its build folder, before or
// without an install); `installed` anywhere else. Decided by the executable's own path, not by
// anything the user sets.
std::string catalogue_folder(const char* installed, const char* built_program, const char* built_catalogues);

// Looks the program's words up in its message catalogues under `locale_dir`, in the user's
// language, as UTF-8. Before the first text is read.
void use_translations(const char* locale_dir);

}  // namespace quenlo
