// What recording one window event costs the thread that delivers it (the event-loop thread in the
// program): the entry functions and store sets the window-event handler runs per resize or move,
// against a real store in a temporary folder. Then a burst of events at a drag's pace, to count
// the file writes it causes: the auto-save delay should fold the whole burst into one.
//
// Usage: quenlo_bench_event_cost [--events=N] [--burst-ms=N]

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "core/state_store.hpp"
#include "geometry/window_geometry.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct Options {
  std::uint64_t events = 100'000;
  milliseconds burst{2000};
};

std::optional<std::uint64_t> number_after(std::string_view argument, std::string_view prefix) {
  if (!argument.starts_with(prefix)) return std::nullopt;
  argument.remove_prefix(prefix.size());
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(argument.data(), argument.data() + argument.size(), value);
  if (error != std::errc{} || end != argument.data() + argument.size() || value == 0) return std::nullopt;
  return value;
}

std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (auto events = number_after(argument, "--events=")) {
      options.events = *events;
    } else if (auto burst = number_after(argument, "--burst-ms=")) {
      options.burst = milliseconds(static_cast<milliseconds::rep>(std::min<std::uint64_t>(*burst, 600'000)));
    } else {
      return std::nullopt;
    }
  }
  return options;
}

// A folder of its own under the system's temporary folder, removed again at the end.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "quenlo-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Event i of a drag: sizes and positions that change with every event, as a drag's do.
pelto::PhysicalSize size_at(std::uint64_t i) {
  return {static_cast<std::uint32_t>(400 + i % 1500), static_cast<std::uint32_t>(300 + i % 700)};
}
pelto::PhysicalPosition position_at(std::uint64_t i) {
  return {static_cast<std::int32_t>(1 + i % 1900), static_cast<std::int32_t>(1 + i % 1000)};
}

double nanoseconds_per(Clock::duration elapsed, std::uint64_t count) {
  return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) /
         static_cast<double>(count);
}

// Counts the store's delayed writes and notes when the last one ended.
class WriteCounter {
 public:
  explicit WriteCounter(pelto::StateStore& store) {
    store.set_write_listener([this](const pelto::StoreWriteOutcome& outcome) {
      if (!outcome.delayed) return;
      last_end_.store(Clock::now().time_since_epoch().count());
      if (!outcome.succeeded()) failures_.fetch_add(1);
      writes_.fetch_add(1);
    });
  }
  std::uint64_t writes() const { return writes_.load(); }
  std::uint64_t failures() const { return failures_.load(); }
  Clock::time_point last_end() const { return Clock::time_point(Clock::duration(last_end_.load())); }
  void reset() {
    writes_ = 0;
    failures_ = 0;
  }

  // Waits until no write has happened for `quiet` (and at least `quiet` has passed).
  void wait_quiet(milliseconds quiet) const {
    std::uint64_t seen = writes();
    auto since = Clock::now();
    while (Clock::now() - since < quiet) {
      std::this_thread::sleep_for(milliseconds(5));
      if (const auto now_seen = writes(); now_seen != seen) {
        seen = now_seen;
        since = Clock::now();
      }
    }
  }

 private:
  std::atomic<std::uint64_t> writes_{0};
  std::atomic<std::uint64_t> failures_{0};
  std::atomic<Clock::rep> last_end_{0};
};

std::optional<nlohmann::json> read_record(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto record = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (record.is_discarded()) return std::nullopt;
  return record;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = parse_options(argc, argv);
  if (!options) {
    std::fprintf(stderr, "usage: %s [--events=N] [--burst-ms=N]\n", argv[0]);
    return 2;
  }

  TempFolder folder;
  pelto::StateStoreTable table;  // its own table: the default 100 ms auto-save delay
  const auto store = table.open(folder.path() / "app_data.json");
  WriteCounter counter(*store);
  const milliseconds settle = pelto::kAutoSaveDelay * 5;

  // Warm up: the writer thread starts, the map's entries exist, the allocator has its pages.
  for (std::uint64_t i = 0; i < 1000; ++i) {
    quenlo::record_resize(*store, size_at(i), false);
    quenlo::record_move(*store, position_at(i));
  }

  // Rounds, so that a round slowed down by other work on the machine shows as such.
  constexpr std::uint64_t rounds = 10;
  const std::uint64_t per_round = std::max<std::uint64_t>(1, options->events / rounds);
  std::vector<double> resize_ns, move_ns;
  for (std::uint64_t round = 0; round < rounds; ++round) {
    const std::uint64_t first = round * per_round;
    const auto resize_start = Clock::now();
    for (std::uint64_t i = first; i < first + per_round; ++i) quenlo::record_resize(*store, size_at(i), false);
    const auto move_start = Clock::now();
    for (std::uint64_t i = first; i < first + per_round; ++i) quenlo::record_move(*store, position_at(i));
    const auto move_end = Clock::now();
    resize_ns.push_back(nanoseconds_per(move_start - resize_start, per_round));
    move_ns.push_back(nanoseconds_per(move_end - move_start, per_round));
  }
  std::sort(resize_ns.begin(), resize_ns.end());
  std::sort(move_ns.begin(), move_ns.end());

  std::printf("events per kind          %llu (%llu rounds)\n", static_cast<unsigned long long>(per_round * rounds),
              static_cast<unsigned long long>(rounds));
  std::printf("resize (2 sets)          %.0f ns/event median, %.0f best\n", resize_ns[rounds / 2], resize_ns[0]);
  std::printf("move (1 set)             %.0f ns/event median, %.0f best\n", move_ns[rounds / 2], move_ns[0]);

  // Let the writes that the timed loops caused land, then count only the burst's.
  counter.wait_quiet(settle);
  counter.reset();

  // A drag: one resize and one move every millisecond for the whole burst, no pause.
  const auto burst_start = Clock::now();
  auto next = burst_start;
  std::uint64_t delivered = 0;
  while (Clock::now() - burst_start < options->burst) {
    quenlo::record_resize(*store, size_at(delivered), false);
    quenlo::record_move(*store, position_at(delivered));
    ++delivered;
    next += milliseconds(1);
    std::this_thread::sleep_until(next);
  }
  const auto burst_end = Clock::now();
  const std::uint64_t writes_during = counter.writes();
  counter.wait_quiet(settle);

  const std::uint64_t last = delivered - 1;
  const auto record = read_record(store->path());
  const bool holds_last = record && record->value(std::string(quenlo::kWindowSizeKey), nlohmann::json()) ==
                                        quenlo::window_size_entry(size_at(last)).value_or(nlohmann::json()) &&
                          record->value(std::string(quenlo::kWindowPositionKey), nlohmann::json()) ==
                              quenlo::window_position_entry(position_at(last)).value_or(nlohmann::json());

  std::printf("burst                    %lld ms, %llu resize+move pairs\n",
              static_cast<long long>(std::chrono::duration_cast<milliseconds>(burst_end - burst_start).count()),
              static_cast<unsigned long long>(delivered));
  std::printf("file writes              %llu (expected 1), %llu during the burst, %llu failed\n",
              static_cast<unsigned long long>(counter.writes()), static_cast<unsigned long long>(writes_during),
              static_cast<unsigned long long>(counter.failures()));
  if (counter.writes() > 0) {
    std::printf("write done after burst   %.1f ms (auto-save delay %lld ms)\n",
                static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(counter.last_end() -
                                                                                          burst_end)
                                        .count()) /
                    1000.0,
                static_cast<long long>(pelto::kAutoSaveDelay.count()));
  }
  std::printf("file holds the last event %s\n", holds_last ? "yes" : "NO");
  return holds_last ? 0 : 1;
}
