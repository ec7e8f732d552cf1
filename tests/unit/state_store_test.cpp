/*
 * Checks a JSON store kept in a file: how it loads, when it writes, what happens when reading or
 * writing fails, and how a table hands out one store for each path. A set changes the value in
 * memory and schedules a delayed write on a worker thread, while save_now and save_all write
 * without that delay. Each test works in a temporary folder of its own. Tests that watch the
 * writes attach a WriteLog before the first set, because it records only what happens afterwards.
 */
#include "core/state_store.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/error.hpp"
#include "core/store_temp_files.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Creates missing parent folders, so a test can place a file at any depth. The stream is a
// temporary object, so the text is flushed and the file closed when the statement ends.
void write_text(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// Reads the bytes unchanged, for exact comparison. A file that cannot be opened fails the test and
// gives an empty string.
std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  EXPECT_TRUE(in) << file;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Returns a set, so the unspecified order of a directory listing does not matter. Folders are not
// descended into.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Collects a store's write attempts so tests wait for them instead of sleeping blindly.
class WriteLog {
 public:
  // Time and thread are taken while the listener runs, which lets a test measure the delay and
  // tell a worker's write from its own.
  struct Entry {
    pelto::StoreWriteOutcome outcome;
    Clock::time_point at;
    std::thread::id thread;
  };

  // The listener captures this, so the log has to live as long as the store may still write.
  void attach(pelto::StateStore& store) {
    store.set_write_listener([this](const pelto::StoreWriteOutcome& outcome) {
      {
        std::lock_guard lock(mutex_);
        entries_.push_back({outcome, Clock::now(), std::this_thread::get_id()});
      }
      // Notified after the lock is released, so that a woken waiter can take the mutex at once.
      changed_.notify_all();
    });
  }

  // True once at least `count` writes were seen.
  bool wait_for(std::size_t count, std::chrono::milliseconds timeout = 5s) {
    // The condition is tested under the lock before any waiting, so writes that were logged
    // earlier count too. After a timeout the result is false unless the count has been reached by
    // then.
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return entries_.size() >= count; });
  }

  // Returns a copy made under the lock, because a worker may add an entry while the test reads.
  std::vector<Entry> entries() {
    std::lock_guard lock(mutex_);
    return entries_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Entry> entries_;
};

class StateStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so it needs a writable string, which
    // afterwards holds the name of the new folder.
    std::string pattern = (fs::temp_directory_path() / "state_store_test.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }

  void TearDown() override {
    table_.reset();  // joins the writers before their folders go
    fs::remove_all(dir_);
  }

  // Copies under the mutex that the table's callback takes as well, so a line may arrive from
  // another thread meanwhile.
  std::vector<std::string> notices() {
    std::lock_guard lock(notices_mutex_);
    return notices_;
  }

  fs::path dir_;
  WriteLog writes_;  // outlives the table, whose stores report into it
  std::mutex notices_mutex_;
  std::vector<std::string> notices_;
  // Declared last so that it is destroyed first: its callback uses the mutex and the list above.
  // TearDown normally resets it earlier.
  std::unique_ptr<pelto::StateStoreTable> table_ =
      std::make_unique<pelto::StateStoreTable>(pelto::kAutoSaveDelay, [this](const std::string& line) {
        std::lock_guard lock(notices_mutex_);
        notices_.push_back(line);
      });
};

TEST_F(StateStoreTest, LoadingIsStrictAndLeavesARejectedFileAlone) {
  struct Case {
    const char* name;
    std::string text;
    bool loads;
  };
  // White space around the object is accepted. A byte order mark, text after the object or a top
  // level that is not an object is rejected.
  const Case cases[] = {
      {"object", "{\"a\":1}", true},
      {"object_in_white_space", " \t\r\n{\"a\":1}\r\n\t ", true},
      {"array", "[]", false},
      {"null", "null", false},
      {"invalid", "{\"a\":", false},
      {"trailing_text", "{\"a\":1} trailing", false},
      {"byte_order_mark", "\xEF\xBB\xBF{\"a\":1}", false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir_ / c.name / "app_data.json";
    write_text(file, c.text);
    // Opening a rejected file does not fail. The store starts empty, and the file must keep its
    // text byte for byte, because nothing has been written yet.
    const auto store = table_->open(file);
    EXPECT_EQ(store->get("a"), c.loads ? std::optional<json>(1) : std::nullopt);
    EXPECT_EQ(read_text(file), c.text);
  }
}

TEST_F(StateStoreTest, MissingOrUnreadableFileStartsEmpty) {
  const auto missing = table_->open(dir_ / "no" / "such" / "app_data.json");
  EXPECT_FALSE(missing->get("a").has_value());
  // Opening and reading create no folders; these appear with the first write.
  EXPECT_FALSE(fs::exists(dir_ / "no"));

  // Here the path exists but is a folder, so it cannot be read as a file.
  const fs::path folder_in_the_way = dir_ / "folder" / "app_data.json";
  fs::create_directories(folder_in_the_way);
  EXPECT_FALSE(table_->open(folder_in_the_way)->get("a").has_value());
}

TEST_F(StateStoreTest, FirstWriteCreatesTheFoldersAndWritesTheExactText) {
  const fs::path file = dir_ / "a" / "b" / "app_data.json";
  const auto store = table_->open(file);
  store->set("window_fullscreen", {{"fullscreen", false}});
  store->set("window_size", {{"width", 412u}, {"height", 628u}});
  store->save_now();
  // nlohmann::json sorts object keys, so height comes before width although it was given second.
  // The text is indented by two spaces and ends without a line break.
  EXPECT_EQ(read_text(file),
            "{\n"
            "  \"window_fullscreen\": {\n"
            "    \"fullscreen\": false\n"
            "  },\n"
            "  \"window_size\": {\n"
            "    \"height\": 628,\n"
            "    \"width\": 412\n"
            "  }\n"
            "}");
}

TEST_F(StateStoreTest, MembersTheProgramDoesNotUseSurviveAWrite) {
  const fs::path file = dir_ / "app_data.json";
  // The long number is the largest unsigned 64-bit value. It would lose digits if it passed
  // through a double, so it shows that members nobody touched keep their exact value.
  write_text(file,
             "{\"other\":{\"z\":[1,-2,0.5,18446744073709551615],\"a\":\"x\"},"
             "\"window_size\":{\"width\":1,\"height\":1,\"extra\":true}}");
  const auto store = table_->open(file);
  store->set("window_size", {{"width", 412u}, {"height", 628u}});
  store->save_now();
  // A set replaces the whole value: "extra" goes, "other" stays as it was.
  EXPECT_EQ(read_text(file),
            "{\n"
            "  \"other\": {\n"
            "    \"a\": \"x\",\n"
            "    \"z\": [\n"
            "      1,\n"
            "      -2,\n"
            "      0.5,\n"
            "      18446744073709551615\n"
            "    ]\n"
            "  },\n"
            "  \"window_size\": {\n"
            "    \"height\": 628,\n"
            "    \"width\": 412\n"
            "  }\n"
            "}");
}

TEST_F(StateStoreTest, OpeningTheSamePathAgainGivesTheSameStoreWithoutReading) {
  const fs::path file = dir_ / "cfg" / "app_data.json";
  write_text(file, "{\"a\":1}");
  const auto first = table_->open(file);
  // Changes the file behind the open store, so reading it again would give 2 instead of 1.
  write_text(file, "{\"a\":2}");
  // The detour through "." and ".." leads back to the same file, so the table has to compare
  // normalised paths to find the open store.
  const auto again = table_->open(dir_ / "cfg" / "." / ".." / "cfg" / "app_data.json");
  EXPECT_EQ(again, first);
  EXPECT_EQ(again->get("a"), json(1));
  EXPECT_TRUE(again->path().is_absolute());

  const auto other = table_->open(dir_ / "other.json");
  EXPECT_NE(other, first);
  EXPECT_NE(other->resource_id(), first->resource_id());

  // The process-wide table behaves the same.
  const fs::path shared_file = dir_ / "shared" / "app_data.json";
  // TearDown does not reset the process-wide table, so this store is only opened; a set could
  // schedule a write into a folder that is about to be removed.
  const auto shared = pelto::StateStore::open(shared_file);
  EXPECT_EQ(pelto::StateStore::open(shared_file), shared);
  EXPECT_NE(shared, first);
}

TEST_F(StateStoreTest, UnresolvablePathIsAnError) {
  // Neither path has a file name: the first is empty and the second ends in a separator.
  EXPECT_THROW(table_->open(""), pelto::Error);
  EXPECT_THROW(table_->open(dir_ / "folder" / ""), pelto::Error);
}

TEST_F(StateStoreTest, ABurstOfSetsGivesOneWriteOnAWorkerAfterTheQuietTime) {
  const fs::path file = dir_ / "app_data.json";
  const auto store = table_->open(file);
  writes_.attach(*store);

  Clock::time_point last_set;
  Clock::duration longest_gap{};
  for (int i = 0; i < 10; ++i) {
    if (i > 0) {
      std::this_thread::sleep_for(50ms);
      // Measures the pause that really passed between two sets. On a stalled machine it can reach
      // the delay, and then an extra write in the middle would be correct, so the test is skipped
      // below.
      longest_gap = std::max(longest_gap, Clock::now() - last_set);
    }
    last_set = Clock::now();
    store->set("window_size", {{"width", static_cast<unsigned>(400 + i)}, {"height", 600u}});
  }
  ASSERT_TRUE(writes_.wait_for(1));
  // Nothing else is pending: give a stray second write ample time to show up.
  std::this_thread::sleep_for(400ms);
  if (longest_gap >= pelto::kAutoSaveDelay) GTEST_SKIP() << "the machine stalled longer than the delay";

  const auto entries = writes_.entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(entries[0].outcome.delayed);
  EXPECT_TRUE(entries[0].outcome.succeeded());
  EXPECT_NE(entries[0].thread, std::this_thread::get_id());
  // last_set is taken just before the set, so the measured time cannot be shorter than the delay
  // if each set restarts it. The upper bound leaves room for a slow machine.
  EXPECT_GE(entries[0].at - last_set, pelto::kAutoSaveDelay);
  EXPECT_LT(entries[0].at - last_set, 2s);
  // The last round sets 400 + 9, so 409 shows that the single write carries the newest value.
  EXPECT_EQ(json::parse(read_text(file))["window_size"]["width"], 409);
}

TEST_F(StateStoreTest, SaveNowCancelsThePendingWrite) {
  const auto store = table_->open(dir_ / "app_data.json");
  writes_.attach(*store);
  store->set("k", 1u);
  store->save_now();
  // Waits beyond the moment when the delayed write would have come. A single entry that is not
  // delayed then shows that save_now took its place.
  std::this_thread::sleep_for(pelto::kAutoSaveDelay + 300ms);
  const auto entries = writes_.entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_FALSE(entries[0].outcome.delayed);
  EXPECT_EQ(read_text(store->path()), "{\n  \"k\": 1\n}");
}

TEST_F(StateStoreTest, SaveAllWritesEveryStoreEvenWithoutChanges) {
  const fs::path rejected = dir_ / "rejected" / "app_data.json";
  const fs::path kept = dir_ / "kept" / "app_data.json";
  write_text(rejected, "[]");
  write_text(kept, "{\"a\":[]}");
  // The returned pointers are dropped, so the table itself has to keep the stores for save_all to
  // reach them.
  table_->open(rejected);
  table_->open(kept);
  std::vector<fs::path> failures;
  // No value was set, so nothing is pending, and the new texts can only come from save_all: the
  // rejected array becomes an empty object, and the other file is merely indented.
  table_->save_all([&](const fs::path& path, const std::string&) { failures.push_back(path); });
  EXPECT_TRUE(failures.empty());
  EXPECT_EQ(read_text(rejected), "{}");
  EXPECT_EQ(read_text(kept), "{\n  \"a\": []\n}");
}

TEST_F(StateStoreTest, SaveAllReportsAFailingStoreAndStillSavesTheOthers) {
  // A regular file with this name prevents the store from creating its folder, so its write has to
  // fail.
  write_text(dir_ / "blocked", "a file where a folder should be");
  // The two working stores lie on both sides of the blocked one, in order of opening and in order
  // of path. Whichever way save_all goes through them, one comes after the failure and would be
  // missed if it stopped there.
  const auto first = table_->open(dir_ / "a" / "app_data.json");
  const auto blocked = table_->open(dir_ / "blocked" / "app_data.json");
  const auto last = table_->open(dir_ / "z" / "app_data.json");

  std::vector<std::pair<fs::path, std::string>> failures;
  table_->save_all(
      [&](const fs::path& path, const std::string& error) { failures.emplace_back(path, error); });

  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].first, blocked->path());
  EXPECT_NE(failures[0].second.find((dir_ / "blocked").string()), std::string::npos) << failures[0].second;
  EXPECT_EQ(read_text(first->path()), "{}");
  EXPECT_EQ(read_text(last->path()), "{}");
}

TEST_F(StateStoreTest, AFailedDelayedWriteIsDroppedAndTheNextSetWritesAgain) {
  const fs::path blocker = dir_ / "cfg";
  write_text(blocker, "not a folder");
  const auto store = table_->open(blocker / "app_data.json");
  writes_.attach(*store);

  store->set("a", 1u);
  ASSERT_TRUE(writes_.wait_for(1));
  EXPECT_FALSE(writes_.entries()[0].outcome.succeeded());
  EXPECT_TRUE(writes_.entries()[0].outcome.delayed);
  // This failed attempt is logged too, as the second entry.
  EXPECT_THROW(store->save_now(), pelto::Error);

  fs::remove(blocker);
  store->set("b", 2u);
  // The delayed failure and the failed save_now are the first two entries, so the write caused by
  // this set is the third, at index 2.
  ASSERT_TRUE(writes_.wait_for(3));
  EXPECT_TRUE(writes_.entries()[2].outcome.succeeded());
  // The value of "a" was set before the failure and still arrives: a failed write gives up the
  // attempt, not the data in memory.
  EXPECT_EQ(read_text(store->path()), "{\n  \"a\": 1,\n  \"b\": 2\n}");
}

TEST_F(StateStoreTest, ConcurrentSetsLoseNothing) {
  const auto store = table_->open(dir_ / "app_data.json");
  // Atomic because four threads call set at once and the listener may run on several of them.
  std::atomic<int> notifications{0};
  store->set_change_listener([&](const std::string&, const json&) { ++notifications; });

  // Each thread has keys of its own, from t0_0 to t3_249, so a lost update shows up as a missing
  // member among the 1000.
  constexpr int kThreads = 4;
  constexpr int kSetsPerThread = 250;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&store, t] {
      for (int i = 0; i < kSetsPerThread; ++i)
        store->set("t" + std::to_string(t) + "_" + std::to_string(i), i);
    });
  }
  // All sets have returned once the threads are joined, so the save that follows has to contain
  // every one of them.
  for (auto& thread : threads) thread.join();
  store->save_now();

  EXPECT_EQ(notifications, kThreads * kSetsPerThread);
  const json written = json::parse(read_text(store->path()));
  ASSERT_EQ(written.size(), static_cast<std::size_t>(kThreads * kSetsPerThread));
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kSetsPerThread; ++i) {
      // No thread sets -1, so a missing key cannot pass as a correct value.
      EXPECT_EQ(written.value("t" + std::to_string(t) + "_" + std::to_string(i), -1), i);
    }
  }
}

TEST_F(StateStoreTest, ChangeListenerSeesEverySetAndItsFailureIsIgnored) {
  const auto store = table_->open(dir_ / "app_data.json");
  writes_.attach(*store);
  std::vector<std::pair<std::string, json>> seen;
  store->set_change_listener([&](const std::string& key, const json& value) {
    // Recorded before the throw, so that the calls can be counted although each of them fails.
    seen.emplace_back(key, value);
    throw std::runtime_error("listener failed");
  });

  EXPECT_NO_THROW(store->set("window_fullscreen", {{"fullscreen", true}}));
  EXPECT_NO_THROW(store->set("window_fullscreen", {{"fullscreen", false}}));

  // The second entry shows that a listener that threw is still called for the next set.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].first, "window_fullscreen");
  EXPECT_EQ(seen[1].second, (json{{"fullscreen", false}}));
  EXPECT_EQ(store->get("window_fullscreen"), (json{{"fullscreen", false}}));
  // The exception must not keep the set from scheduling its write either.
  ASSERT_TRUE(writes_.wait_for(1));
  EXPECT_TRUE(writes_.entries()[0].outcome.succeeded());
}

TEST_F(StateStoreTest, AFileThatDidNotLoadIsKeptBesideItBeforeTheFirstWrite) {
  struct Case {
    const char* name;
    std::string text;
    bool kept;
  };
  const Case cases[] = {
      {"invalid_utf8_in_another_key", "{\"other\": \"caf\xE9\", \"window_size\": {\"width\": 9}}", true},
      {"array", "[]", true},
      {"object_then_text", "{} x", true},
      {"object", "{\"a\": 1}", false},
      {"empty", "", false},  // nothing to keep
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir_ / c.name / "app_data.json";
    const fs::path kept = dir_ / c.name / "app_data.json.unreadable";
    write_text(file, c.text);
    // The cases share one table, so its notices pile up; each case looks only at those added after
    // this count.
    const std::size_t notices_before = notices().size();
    const auto store = table_->open(file);
    EXPECT_FALSE(fs::exists(kept)) << "kept before anything was written";
    store->set("b", 2u);
    store->save_now();
    // By now the file holds the store's own text. Keeping it a second time would replace the
    // rejected text in the kept file and add a second notice, which the checks below rule out.
    store->save_now();
    EXPECT_EQ(json::parse(read_text(file)).value("b", 0), 2);
    const auto all = notices();
    const std::vector<std::string> said(all.begin() + static_cast<std::ptrdiff_t>(notices_before), all.end());
    if (c.kept) {
      EXPECT_EQ(read_text(kept), c.text);
      ASSERT_EQ(said.size(), 1u);
      // The notice has to name the kept file in quotes and stay on a single line.
      EXPECT_NE(said[0].find("\"" + kept.string() + "\""), std::string::npos) << said[0];
      EXPECT_EQ(said[0].find('\n'), std::string::npos);
    } else {
      EXPECT_FALSE(fs::exists(kept));
      EXPECT_TRUE(said.empty());
    }
  }
}

TEST_F(StateStoreTest, AKeptFileReplacesAnOlderOneAndAFileThatCannotBeKeptIsNotReplaced) {
  const fs::path file = dir_ / "app_data.json";
  write_text(file, "[1]");
  write_text(dir_ / "app_data.json.unreadable", "[0]");
  // The rejected [1] moves to the kept name and replaces the older [0] there; only then does the
  // file get the store's empty object.
  table_->open(file)->save_now();
  EXPECT_EQ(read_text(dir_ / "app_data.json.unreadable"), "[1]");
  EXPECT_EQ(read_text(file), "{}");

  // Where the kept file cannot go, the write fails rather than lose the file, and tries again.
  const fs::path blocked = dir_ / "blocked" / "app_data.json";
  write_text(blocked, "[2]");
  // Turns the kept name into a folder with something in it, so the rejected file cannot be put
  // there.
  write_text(dir_ / "blocked" / "app_data.json.unreadable" / "inside", "x");
  const auto store = table_->open(blocked);
  EXPECT_THROW(store->save_now(), pelto::Error);
  EXPECT_EQ(read_text(blocked), "[2]");
  fs::remove_all(dir_ / "blocked" / "app_data.json.unreadable");
  // Works once the way is free. The failed attempt must not have cleared the need to keep the
  // file, or [2] would be lost here.
  store->save_now();
  EXPECT_EQ(read_text(dir_ / "blocked" / "app_data.json.unreadable"), "[2]");
  EXPECT_EQ(read_text(blocked), "{}");
  // One notice for each file that was kept; the attempt that failed adds none.
  EXPECT_EQ(notices().size(), 2u);
}

TEST_F(StateStoreTest, OpeningRemovesLeftoverTemporaryFilesOfItsFileOnly) {
  // The child ends at once and is waited for, which gives the id of a process that no longer runs,
  // as a crashed writer would leave it in a file name. _exit skips the exit handlers that the
  // child inherited from the test program.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const fs::path file = dir_ / "app_data.json";
  const std::string leftover = pelto::store_temp_file_name("app_data.json", child, 1);
  const std::string other = pelto::store_temp_file_name("other.json", child, 1);
  for (const auto& name : {leftover, other}) {
    write_text(dir_ / name, "{\"a\"");
    // Dates the files back an hour, so they do not look like writes still in progress.
    fs::last_write_time(dir_ / name, fs::file_time_type::clock::now() - std::chrono::hours(1));
  }
  table_->open(file);
  // Both names carry the same dead process and the same age, so only the store's file name decides
  // which one is removed.
  EXPECT_EQ(names_in(dir_), std::set<std::string>{other});
}

TEST_F(StateStoreTest, ReplacingTheFileLeavesNoTemporaryFileAndKeepsItsMode) {
  const fs::path file = dir_ / "app_data.json";
  write_text(file, "{}");
  // chmod is not subject to the umask, so the file has exactly this mode, and the file that
  // replaces it has to take it over.
  ASSERT_EQ(chmod(file.c_str(), 0640), 0);
  const auto store = table_->open(file);
  writes_.attach(*store);

  store->set("a", 1u);
  ASSERT_TRUE(writes_.wait_for(1));
  // Adds an immediate write to the delayed one, so both ways of writing are covered by the checks
  // below.
  store->save_now();

  EXPECT_EQ(names_in(dir_), std::set<std::string>{"app_data.json"});
  EXPECT_EQ(fs::status(file).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(StateStoreTest, AFailedReplaceRemovesItsTemporaryFile) {
  const fs::path file = dir_ / "app_data.json";
  fs::create_directories(file / "inside");  // a folder the file cannot be renamed over
  const auto store = table_->open(file);
  try {
    store->save_now();
    ADD_FAILURE() << "save_now wrote over a folder";
  } catch (const pelto::Error& error) {
    // The error has to name the file, so that a reader of the message knows which store failed.
    EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << error.what();
  }
  // Only the folder in the way is left; the temporary file of the failed attempt must be gone.
  EXPECT_EQ(names_in(dir_), std::set<std::string>{"app_data.json"});
}

}  // namespace
