#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace pelto {

// Writes the text to a new file beside the target, flushes it to disk and renames it over the
// target, so a crash leaves either the old file or the new one, never a torn one. The new file is
// named and locked as store_temp_files.hpp says, so that a clean-up can tell a killed writer's
// from a live one's. Creates the folder if needed. Throws pelto::Error with a readable message on
// failure.
void replace_file(const std::filesystem::path& file, std::string_view text);

// The whole file; nullopt when it is missing, cannot be read to its end, or holds more than
// `max_size` bytes, which are then not read into memory.
std::optional<std::string> read_whole_file(const std::filesystem::path& file,
                                           std::size_t max_size = std::numeric_limits<std::size_t>::max());

}  // namespace pelto
