#pragma once

namespace quenlo {

// Looks the program's words up in its message catalogues under `locale_dir`, in the user's
// language, as UTF-8. Before the first text is read.
void use_translations(const char* locale_dir);

}  // namespace quenlo
