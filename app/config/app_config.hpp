#pragma once

#include <span>
#include <string_view>

#include "core/bridge/local_bundle.hpp"
#include "core/context.hpp"

namespace quenlo {

// Everything the shell is given at start, all of it fixed when the program is built.
pelto::Context make_context();

// The main window's description text. Each executable links the text it was built with.
std::string_view window_description_text();

// The pages served at the local origin. Each executable links the pages it was built with.
std::span<const pelto::BundleEntry> local_bundle();

}  // namespace quenlo
