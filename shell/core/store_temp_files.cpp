#include "core/store_temp_files.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <system_error>
#include <thread>

#include "core/error.hpp"

namespace pelto {
namespace {

namespace fs = std::filesystem;
using std::chrono::system_clock;

// The clocks behind a process's start and a file's time differ by up to a second (the boot time
// is given in whole seconds); a reused id must have started clearly later.
constexpr std::chrono::seconds kClockSlack{2};

std::string prefix_for(std::string_view target_name) { return "." + std::string(target_name) + ".tmp-"; }

// Digits as std::to_string writes a number: no sign, no leading zero.
bool is_plain_decimal(std::string_view digits) {
  if (digits.empty() || (digits.size() > 1 && digits[0] == '0')) return false;
  return digits.find_first_not_of("0123456789") == std::string_view::npos;
}

// A process id: a plain decimal from 1 to INT_MAX.
std::optional<long> process_id(std::string_view digits) {
  // Ten digits are enough for INT_MAX, and the cap keeps the sum below from overflowing.
  if (!is_plain_decimal(digits) || digits.size() > 10) return std::nullopt;
  long long value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  if (value < 1 || value > INT_MAX) return std::nullopt;
  return static_cast<long>(value);
}

system_clock::time_point modified_at(const struct stat& st) {
  using namespace std::chrono;
  return system_clock::time_point(
      duration_cast<system_clock::duration>(seconds(st.st_mtim.tv_sec) + nanoseconds(st.st_mtim.tv_nsec)));
}

}  // namespace

std::string store_temp_file_name(std::string_view target_name, long pid, std::uint64_t serial) {
  return prefix_for(target_name) + std::to_string(pid) + "-" + std::to_string(serial);
}

std::optional<long> store_temp_file_writer(std::string_view target_name, std::string_view entry_name) {
  const std::string prefix = prefix_for(target_name);
  if (target_name.empty() || !entry_name.starts_with(prefix)) return std::nullopt;
  const std::string_view numbers = entry_name.substr(prefix.size());
  // The first dash ends the process id, so any further dash falls into the serial and fails its
  // digit check: for target "a", ".a.tmp-12-3" gives 12 and ".a.tmp-12-3-4" gives nullopt.
  const std::size_t dash = numbers.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const auto pid = process_id(numbers.substr(0, dash));
  if (!pid || !is_plain_decimal(numbers.substr(dash + 1))) return std::nullopt;
  return pid;
}

bool hold_store_temp_file(int fd, const fs::path& temp) {
  for (int attempt = 0;; ++attempt) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (attempt >= 20) throw Error("cannot lock \"" + temp.string() + "\": another process keeps it locked");
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool store_temp_file_is_stale(const TempFileState& file, const ProcessSighting& writer, system_clock::time_point now) {
  if (file.lock == TempFileLock::held) return false;
  const bool written_by_writer = !writer.running || (writer.started && *writer.started > file.written + kClockSlack);
  if (file.lock == TempFileLock::free && !file.empty) return written_by_writer;
  return now - file.written >= kStoreTempFileMinAge && written_by_writer;
}

std::vector<std::string> remove_stale_store_temp_files(const fs::path& target) {
  std::vector<std::string> removed;
  const std::string target_name = target.filename().string();
  const auto now = system_clock::now();
  std::error_code ec;
  for (fs::directory_iterator entry(target.parent_path(), ec), end; !ec && entry != end;
       entry.increment(ec)) {
    const std::string name = entry->path().filename().string();
    const auto writer = store_temp_file_writer(target_name, name);
    if (!writer) continue;
    // Only a regular file is opened, and what is open is checked to be one still.
    struct stat st {};
    if (::lstat(entry->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    const int fd = ::open(entry->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      continue;
    }
    TempFileState state{.written = modified_at(st), .empty = st.st_size == 0, .lock = TempFileLock::free};
    // A writer at work holds it; taken here, it goes with the descriptor.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
      state.lock = errno == EWOULDBLOCK ? TempFileLock::held : TempFileLock::unknown;
    if (store_temp_file_is_stale(state, sight_process(*writer), now) && ::unlink(entry->path().c_str()) == 0)
      removed.push_back(name);
    ::close(fd);
  }
  return removed;
}

}  // namespace pelto
