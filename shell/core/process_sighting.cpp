#include "core/process_sighting.hpp"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <fstream>
#include <sstream>
#include <string>

namespace pelto {
namespace {

// The boot time in seconds since the epoch, from /proc/stat.
std::optional<long long> boot_time() {
  std::ifstream stat("/proc/stat");
  std::string line;
  while (std::getline(stat, line)) {
    if (line.starts_with("btime ")) {
      try {
        return std::stoll(line.substr(6));
      } catch (const std::exception&) {
        return std::nullopt;
      }
    }
  }
  return std::nullopt;
}

struct ProcStat {
  char state = '?';
  unsigned long long start_ticks = 0;  // since boot
};

// Fields 3 and 22 of /proc/<pid>/stat. The command name (field 2) may hold spaces and
// parentheses, so the fields are counted from its last ")".
std::optional<ProcStat> read_proc_stat(long pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(in, text)) return std::nullopt;
  const std::size_t name_end = text.rfind(')');
  if (name_end == std::string::npos) return std::nullopt;
  std::istringstream fields(text.substr(name_end + 1));
  ProcStat stat;
  fields >> stat.state;
  std::string skipped;
  for (int field = 4; field < 22; ++field) fields >> skipped;
  fields >> stat.start_ticks;
  if (!fields) return std::nullopt;
  return stat;
}

}  // namespace

ProcessSighting sight_process(long pid) {
  if (pid <= 0 || pid > INT_MAX) return {};
  // EPERM: the process is there but belongs to someone else.
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return {};
  ProcessSighting sighting{.running = true, .started = std::nullopt};
  const auto stat = read_proc_stat(pid);
  if (!stat) return sighting;  // no /proc: running since some unknown time
  if (stat->state == 'Z' || stat->state == 'X') return {};
  const long ticks_per_second = ::sysconf(_SC_CLK_TCK);
  const auto booted = boot_time();
  if (ticks_per_second > 0 && booted) {
    using namespace std::chrono;
    const auto since_boot = duration_cast<system_clock::duration>(
        duration<double>(static_cast<double>(stat->start_ticks) / static_cast<double>(ticks_per_second)));
    sighting.started = system_clock::time_point(seconds(*booted)) + since_boot;
  }
  return sighting;
}

}  // namespace pelto
