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

// A temporary file younger than this is taken for a leftover only when the lock of its writer
// (below) says so: without that lock, its writer may run where this process cannot see it (another
// process id namespace, another machine sharing the home folder).
inline constexpr std::chrono::seconds kStoreTempFileMinAge{60};

// The temporary file a writer of `target_name` fills before renaming it over the target:
// ".<target_name>.tmp-<pid>-<serial>".
std::string store_temp_file_name(std::string_view target_name, long pid, std::uint64_t serial);

// The writer's process id when `entry_name` is exactly such a name for `target_name` (decimal
// numbers without leading zeros, a process id from 1 to INT_MAX), else nullopt.
std::optional<long> store_temp_file_writer(std::string_view target_name, std::string_view entry_name);

// A writer holds its temporary file locked (flock) until it has renamed it: from before the file
// has its name, where the file system can make a file without one (replace_file), else from just
// after making it. The lock ends with the writer's process, however that ends, and is seen by every
// process on the machine, in any process id namespace, and on a network file system that shares
// its locks.
enum class TempFileLock {
  held,     // a writer is at work on it
  free,     // no writer holds it
  unknown,  // the file system keeps no locks
};

// Takes the writer's lock on the temporary file `temp`, just made and open at `fd`; false when the file system
// keeps no locks, so that none can be seen either. Another process's clean-up may hold it for a
// moment; one that keeps it longer than a few short waits makes this throw pelto::Error: a write
// that goes on unlocked could be taken for a leftover.
bool hold_store_temp_file(int fd, const std::filesystem::path& temp);

// What the clean-up finds of a temporary file.
struct TempFileState {
  std::chrono::system_clock::time_point written;  // last written
  bool empty = false;
  TempFileLock lock = TempFileLock::unknown;
};

// Whether a temporary file is a leftover that no running writer will rename. Never while a writer
// holds its lock. A free lock on a file that holds text tells that the writer is gone (it writes
// only once it holds the lock, and lets go only after the rename), whatever its age, unless a
// process that has its writer's id runs since before the write (a writer that does not lock). An
// empty file may be one made under its name whose writer has not taken its lock yet: it goes, as
// a file whose lock says nothing, once it is old enough and no process can have written it (no
// process has the writer's id, or the one that has it started after the file was written, so the
// id was given out again).
bool store_temp_file_is_stale(const TempFileState& file, const ProcessSighting& writer,
                              std::chrono::system_clock::time_point now);

// Removes the stale temporary files of `target` from its folder, and nothing else: other stores'
// files, symbolic links and folders stay. Returns the names it removed; failures are ignored,
// leftovers are harmless.
std::vector<std::string> remove_stale_store_temp_files(const std::filesystem::path& target);

}  // namespace pelto
