#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "core/unreadable_file.hpp"

namespace pelto {

// Quiet time after the last change before a store writes its file.
inline constexpr std::chrono::milliseconds kAutoSaveDelay{100};

// Receives the one line a store has to tell the user; see StateStoreTable.
using StoreNotice = std::function<void(const std::string& line)>;

// Writes the line to standard error.
void print_store_notice(const std::string& line);

// What happened to one write of a store file; handed to the write listener.
struct StoreWriteOutcome {
  bool delayed = false;  // true: the auto-save after the quiet time; false: save_now
  std::string error;     // empty on success
  bool succeeded() const { return error.empty(); }
};

// A map from string keys to JSON values, kept in memory and persisted as one JSON file.
// Stores are opened through StateStoreTable (or StateStore::open for the process-wide one)
// and stay open for the rest of the run.
//
// Locks: a file lock keeps writes of the file in order; a data lock guards the map and the
// listeners and is held only to copy the map's text, never during file work, so a set does not
// wait for the disk; a writer lock guards the pending auto-save and is never held with the others.
class StateStore {
  struct Passkey {};

 public:
  using ChangeListener = std::function<void(const std::string& key, const nlohmann::json& value)>;
  using WriteListener = std::function<void(const StoreWriteOutcome&)>;
  using SaveFailure = std::function<void(const std::filesystem::path& path, const std::string& error)>;

  StateStore(Passkey, std::filesystem::path path, std::chrono::milliseconds save_delay, StoreNotice notice);
  ~StateStore();
  StateStore(const StateStore&) = delete;
  StateStore& operator=(const StateStore&) = delete;

  // The process-wide store for `file`; see StateStoreTable::open.
  static std::shared_ptr<StateStore> open(const std::filesystem::path& file);
  // Exit hook: saves every store of the process-wide table; see StateStoreTable::save_all.
  static void save_all(const SaveFailure& on_failure);

  // A copy of the key's value, or nullopt.
  std::optional<nlohmann::json> get(std::string_view key) const;

  // Replaces the key's whole value, tells the change listener (under the data lock, so it
  // must not call back into this store; what it throws is ignored) and restarts the
  // auto-save delay. Cheap: no file work and no thread start on the calling thread after
  // the first call. Never reports a failure; a failed auto-save is dropped.
  void set(std::string_view key, nlohmann::json value);

  // Cancels the pending auto-save and writes the file now, whether or not anything changed.
  // Throws pelto::Error with a readable message when the file cannot be written.
  void save_now();

  const std::filesystem::path& path() const { return path_; }
  // Process-unique handle number, for change notifications.
  std::uint32_t resource_id() const { return resource_id_; }

  void set_change_listener(ChangeListener listener);
  // Called after every write attempt, on the writing thread, with no store lock held.
  void set_write_listener(WriteListener listener);

 private:
  friend class StateStoreTable;

  void load();
  void schedule_write();
  void run_writer();
  // Returns the error text, empty on success.
  std::string write_and_report(bool delayed);

  const std::filesystem::path path_;
  const std::uint32_t resource_id_;
  const std::chrono::milliseconds save_delay_;

  const StoreNotice notice_;

  std::mutex file_mutex_;  // taken before the data lock
  // The file was there but did not load: its bytes go beside it before the first write. Under the
  // file lock.
  UnreadableFile unreadable_;
  mutable std::mutex data_mutex_;
  nlohmann::json map_ = nlohmann::json::object();
  ChangeListener change_listener_;
  WriteListener write_listener_;

  std::mutex writer_mutex_;
  std::condition_variable writer_wake_;
  bool write_pending_ = false;
  std::chrono::steady_clock::time_point write_deadline_;
  bool stopping_ = false;
  std::thread writer_thread_;  // started by the first set, joined by the destructor
};

// Maps each resolved file path to its one open store.
class StateStoreTable {
 public:
  explicit StateStoreTable(std::chrono::milliseconds save_delay = kAutoSaveDelay,
                           StoreNotice notice = print_store_notice);
  StateStoreTable(const StateStoreTable&) = delete;
  StateStoreTable& operator=(const StateStoreTable&) = delete;

  static StateStoreTable& process_wide();

  // The store for `file` (made absolute and normalized). The first opening removes the stale
  // temporary files that killed writers of `file` left (see remove_stale_store_temp_files) and
  // reads the file strictly; when it is missing or unreadable, or is not exactly one JSON object,
  // the store starts empty and the file is left alone until the next write. That write first
  // keeps a file that did not load, and has bytes, as "<file>.unreadable" (replacing an older
  // one) and tells `notice` so in one line; when it cannot keep it, it fails and writes nothing.
  // Later openings of the same path return the same store without reading again.
  // Throws pelto::Error when the path cannot be resolved to a file name.
  std::shared_ptr<StateStore> open(const std::filesystem::path& file);

  // Saves every open store now. A store that fails is reported through `on_failure`;
  // the others are still saved.
  void save_all(const StateStore::SaveFailure& on_failure);

 private:
  std::mutex mutex_;
  const std::chrono::milliseconds save_delay_;
  const StoreNotice notice_;
  std::map<std::filesystem::path, std::shared_ptr<StateStore>> stores_;
};

}  // namespace pelto
