#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/process_sighting.hpp"

namespace pelto {

// A temporary file younger than this is never taken for a leftover: its writer may run where this
// process cannot see it (another process id namespace, another machine sharing the home folder).
inline constexpr std::chrono::seconds kStoreTempFileMinAge{60};

// The temporary file a writer of `target_name` fills before renaming it over the target:
// ".<target_name>.tmp-<pid>-<serial>".
std::string store_temp_file_name(std::string_view target_name, long pid, std::uint64_t serial);

// The writer's process id when `entry_name` is exactly such a name for `target_name` (decimal
// numbers without leading zeros, a process id from 1 to INT_MAX), else nullopt.
std::optional<long> store_temp_file_writer(std::string_view target_name, std::string_view entry_name);

// Whether a temporary file last written at `written` is a leftover that no running writer will
// rename: it is old enough, and no process has its writer's id or the one that has it started
// after the file was written, so the id was given out again.
bool store_temp_file_is_stale(std::chrono::system_clock::time_point written, const ProcessSighting& writer,
                              std::chrono::system_clock::time_point now);

// Removes the stale temporary files of `target` from its folder, and nothing else: other stores'
// files, symbolic links and folders stay. Returns the names it removed; failures are ignored,
// leftovers are harmless.
std::vector<std::string> remove_stale_store_temp_files(const std::filesystem::path& target);

}  // namespace pelto
