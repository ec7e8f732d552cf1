/*
 * Keeps JSON maps in memory and writes them to disk after a quiet time or on demand. A set changes
 * the map and moves a deadline; the store's writer thread sleeps until that deadline passes, then
 * calls write_and_report, which save_now also uses on its caller's thread. StateStoreTable hands
 * out one shared store per normalized path.
 */
#include "core/state_store.hpp"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/atomic_file.hpp"
#include "core/error.hpp"
#include "core/store_temp_files.hpp"
#include "core/store_text.hpp"

namespace pelto {
namespace {

namespace fs = std::filesystem;

std::uint32_t next_resource_id() {
  static std::atomic<std::uint32_t> last{0};
  return ++last;
}

std::string quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

}  // namespace

void print_store_notice(const std::string& line) {
  const std::string text = line + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

StateStore::StateStore(Passkey, std::filesystem::path path, std::chrono::milliseconds save_delay,
                       StoreNotice notice)
    : path_(std::move(path)),
      resource_id_(next_resource_id()),
      save_delay_(save_delay),
      notice_(std::move(notice)),
      unreadable_(path_, "the store file") {}

// Ends the writer without writing a change that is still pending; save_now has to come first if
// that change matters.
StateStore::~StateStore() {
  {
    std::lock_guard lock(writer_mutex_);
    // Set under the writer lock so that the writer cannot miss it between testing the flag and
    // going to sleep.
    stopping_ = true;
  }
  writer_wake_.notify_all();
  if (writer_thread_.joinable()) writer_thread_.join();
}

std::shared_ptr<StateStore> StateStore::open(const std::filesystem::path& file) {
  return StateStoreTable::process_wide().open(file);
}

void StateStore::save_all(const SaveFailure& on_failure) {
  StateStoreTable::process_wide().save_all(on_failure);
}

void StateStore::load() {
  if (const auto text = read_whole_file(path_)) {
    if (auto object = parse_store_text(*text)) {
      std::lock_guard lock(data_mutex_);
      map_ = std::move(*object);
      return;
    }
  }
  // A missing file and a text that does not parse both end here, with the map still an empty
  // object.
  std::lock_guard file_lock(file_mutex_);
  unreadable_.did_not_load();
}

std::optional<nlohmann::json> StateStore::get(std::string_view key) const {
  std::lock_guard lock(data_mutex_);
  const auto found = map_.find(key);
  if (found == map_.end()) return std::nullopt;
  return *found;
}

void StateStore::set(std::string_view key, nlohmann::json value) {
  {
    std::lock_guard lock(data_mutex_);
    nlohmann::json& slot = map_[std::string(key)];
    slot = std::move(value);
    if (change_listener_) {
      try {
        change_listener_(std::string(key), slot);
      } catch (...) {  // a listener's failure must not reach the window-event path
      }
    }
  }
  // Called after the data lock is released, because the writer lock is never held together with
  // it.
  schedule_write();
}

void StateStore::schedule_write() {
  std::lock_guard lock(writer_mutex_);
  if (stopping_) return;
  // With a 100 ms delay, sets at 0 and 60 ms move the deadline to 160: the writer wakes at 100,
  // waits again and writes once. Sets that keep coming faster than the delay keep putting the
  // write off.
  write_deadline_ = std::chrono::steady_clock::now() + save_delay_;
  if (write_pending_) return;  // the writer wakes at the old deadline and waits on to the new one
  write_pending_ = true;
  if (!writer_thread_.joinable()) {
    try {
      writer_thread_ = std::thread([this] { run_writer(); });
    } catch (const std::system_error&) {
      write_pending_ = false;  // no thread: the exit save still writes
      return;
    }
  }
  writer_wake_.notify_one();
}

void StateStore::run_writer() {
  std::unique_lock lock(writer_mutex_);
  for (;;) {
    if (stopping_) return;
    if (!write_pending_) {
      writer_wake_.wait(lock);
    } else if (std::chrono::steady_clock::now() < write_deadline_) {
      writer_wake_.wait_until(lock, write_deadline_);
    } else {
      write_pending_ = false;  // a set from now on schedules a new write
      // Released for the file work, or a set would block in schedule_write until the disk is done.
      lock.unlock();
      write_and_report(/*delayed=*/true);  // a failure is dropped; the next set tries again
      lock.lock();
    }
  }
}

void StateStore::save_now() {
  {
    std::lock_guard lock(writer_mutex_);
    // This cannot stop a write the writer has already begun; the file lock makes the two take
    // turns.
    write_pending_ = false;
  }
  if (std::string error = write_and_report(/*delayed=*/false); !error.empty()) throw Error(error);
}

std::string StateStore::write_and_report(bool delayed) {
  StoreWriteOutcome outcome{delayed, {}};
  WriteListener listener;
  {
    // Held from taking the text to replacing the file. If the text were taken first, a slower
    // thread could put an older map over a newer one.
    std::lock_guard file_lock(file_mutex_);
    try {
      std::string text;
      {
        std::lock_guard lock(data_mutex_);
        // Copied before the text is made, so a failure there still reaches the listener, and
        // called later without a lock.
        listener = write_listener_;
        text = to_store_text(map_);
      }
      // A file that did not load is not ours to lose: keep it, or write nothing this time.
      if (auto kept = unreadable_.keep(); kept && notice_) notice_(*kept);
      replace_file(path_, text);
    } catch (const std::exception& e) {
      outcome.error = e.what();
    }
  }
  if (listener) {
    try {
      listener(outcome);
    } catch (...) {
    }
  }
  return std::move(outcome.error);
}

void StateStore::set_change_listener(ChangeListener listener) {
  std::lock_guard lock(data_mutex_);
  change_listener_ = std::move(listener);
}

// A write already under way may still call the previous listener after this returns.
void StateStore::set_write_listener(WriteListener listener) {
  std::lock_guard lock(data_mutex_);
  write_listener_ = std::move(listener);
}

StateStoreTable::StateStoreTable(std::chrono::milliseconds save_delay, StoreNotice notice)
    : save_delay_(save_delay), notice_(std::move(notice)) {}

StateStoreTable& StateStoreTable::process_wide() {
  static StateStoreTable table;
  return table;
}

std::shared_ptr<StateStore> StateStoreTable::open(const std::filesystem::path& file) {
  std::lock_guard lock(mutex_);
  std::error_code ec;
  // "a/../b.json" and "b.json" share one store, but symbolic links are not resolved, so two links
  // to one file get separate stores. A path ending in a slash has no file name and is refused.
  const fs::path resolved = fs::absolute(file, ec).lexically_normal();
  if (ec || resolved.filename().empty()) {
    throw Error("cannot resolve the store path " + quoted(file) + (ec ? ": " + ec.message() : ""));
  }
  if (const auto found = stores_.find(resolved); found != stores_.end()) return found->second;
  auto store = std::make_shared<StateStore>(StateStore::Passkey{}, resolved, save_delay_, notice_);
  remove_stale_store_temp_files(resolved);
  store->load();
  // Added only after loading, with the table lock held throughout, so another thread never gets a
  // store that is still empty.
  stores_.emplace(resolved, store);
  return store;
}

void StateStoreTable::save_all(const StateStore::SaveFailure& on_failure) {
  // Held during all the saves, so neither on_failure nor a write listener may open a store from
  // this table.
  std::lock_guard lock(mutex_);
  for (const auto& [path, store] : stores_) {
    try {
      store->save_now();
    } catch (const std::exception& e) {
      if (on_failure) on_failure(path, e.what());
    }
  }
}

}  // namespace pelto
