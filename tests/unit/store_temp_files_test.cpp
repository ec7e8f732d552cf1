#include "core/store_temp_files.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "core/error.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using std::chrono::system_clock;

TEST(StoreTempFiles, NameAndItsWriter) {
  EXPECT_EQ(pelto::store_temp_file_name("app_data.json", 4242, 7), ".app_data.json.tmp-4242-7");
  const struct {
    const char* name;
    std::optional<long> writer;
  } cases[] = {
      {".app_data.json.tmp-4242-7", 4242},
      {".app_data.json.tmp-1-0", 1},
      {".app_data.json.tmp-2147483647-18446744073709551615", 2147483647},
      // Not ours: other stores, other shapes, numbers a writer never puts there.
      {".other.json.tmp-4242-7", std::nullopt},
      {".app_data.json.unreadable.tmp-4242-7", std::nullopt},
      {"app_data.json.tmp-4242-7", std::nullopt},
      {".app_data.json.tmp-4242", std::nullopt},
      {".app_data.json.tmp-4242-", std::nullopt},
      {".app_data.json.tmp--7", std::nullopt},
      {".app_data.json.tmp-0-7", std::nullopt},
      {".app_data.json.tmp-04242-7", std::nullopt},
      {".app_data.json.tmp-4242-07", std::nullopt},
      {".app_data.json.tmp-+4242-7", std::nullopt},
      {".app_data.json.tmp-4242-7-1", std::nullopt},
      {".app_data.json.tmp-4242-7.bak", std::nullopt},
      {".app_data.json.tmp-2147483648-7", std::nullopt},
      {".app_data.json.tmp-99999999999-7", std::nullopt},
      {".app_data.json", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pelto::store_temp_file_writer("app_data.json", c.name), c.writer) << c.name;
  }
  EXPECT_EQ(pelto::store_temp_file_writer("", ".-1-1"), std::nullopt);
}

TEST(StoreTempFiles, StaleWhenItsWritersLockIsFreeOrWhenOldAndNoRunningProcessCanHaveWrittenIt) {
  using pelto::TempFileLock;
  const auto now = system_clock::now();
  const auto written = now - 1h;
  const pelto::ProcessSighting gone{false, std::nullopt};
  const struct {
    const char* name;
    pelto::TempFileState file;
    pelto::ProcessSighting writer;
    bool stale;
  } cases[] = {
      // Where the file system keeps no locks: the age and the process id decide.
      {"writer gone", {written, false, TempFileLock::unknown}, gone, true},
      {"writer runs", {written, false, TempFileLock::unknown}, {true, written - 1min}, false},
      {"writer runs since an unknown time", {written, false, TempFileLock::unknown}, {true, std::nullopt}, false},
      {"id given out again after the write", {written, false, TempFileLock::unknown}, {true, written + 10min}, true},
      {"started within the clocks' slack", {written, false, TempFileLock::unknown}, {true, written + 1s}, false},
      // A young file may belong to a writer that this process cannot see.
      {"gone, but written just now", {now - 5s, false, TempFileLock::unknown}, gone, false},
      {"gone, written a minute ago", {now - pelto::kStoreTempFileMinAge, false, TempFileLock::unknown}, gone, true},
      {"written in the future", {now + 1h, false, TempFileLock::unknown}, gone, false},
      // The left-over of a writer killed during its write, found by the next start seconds later:
      // its lock went with it.
      {"killed writer's file, seconds old", {now - 2s, false, TempFileLock::free}, gone, true},
      {"killed writer's file, written just now", {now, false, TempFileLock::free}, gone, true},
      {"killed writer's id given out again", {now - 5s, false, TempFileLock::free}, {true, now - 1s}, true},
      // A live writer holds its lock, seen or not, however long it takes.
      {"locked, writer not seen", {now - 2s, false, TempFileLock::held}, gone, false},
      {"locked for an hour, writer not seen", {written, false, TempFileLock::held}, gone, false},
      {"locked, id given out again", {written, false, TempFileLock::held}, {true, written + 10min}, false},
      // A free lock on a file whose writer runs since before the write: a writer that does not lock.
      {"free, writer runs", {now - 2s, false, TempFileLock::free}, {true, now - 1min}, false},
      {"free for an hour, writer runs", {written, false, TempFileLock::free}, {true, written - 1min}, false},
      // An empty file's writer may not have taken its lock yet.
      {"empty, free, written just now", {now - 2s, true, TempFileLock::free}, gone, false},
      {"empty, free, a minute old", {now - pelto::kStoreTempFileMinAge, true, TempFileLock::free}, gone, true},
      {"empty, locked, an hour old", {written, true, TempFileLock::held}, gone, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pelto::store_temp_file_is_stale(c.file, c.writer, now), c.stale) << c.name;
  }
}

TEST(StoreTempFiles, SightingTellsRunningFromGone) {
  const auto self = pelto::sight_process(::getpid());
  EXPECT_TRUE(self.running);
  ASSERT_TRUE(self.started.has_value());
  EXPECT_LE(*self.started, system_clock::now());
  EXPECT_GT(*self.started, system_clock::now() - 24h);

  // A child that ended: first a zombie, then no process at all.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(0);
  ::usleep(100'000);
  EXPECT_FALSE(pelto::sight_process(child).running) << "a zombie writes nothing";
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  EXPECT_FALSE(pelto::sight_process(child).running);

  EXPECT_TRUE(pelto::sight_process(1).running) << "someone else's process is still running";
  EXPECT_FALSE(pelto::sight_process(0).running);
  EXPECT_FALSE(pelto::sight_process(-1).running);
}

class RemoveStaleTempFiles : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "store_temp_files_test.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A file that was last written at `when`.
  void plant(const std::string& name, system_clock::time_point when) {
    std::ofstream(dir_ / name) << "{\"half\": ";
    const auto since_epoch = std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch());
    const timespec times[2] = {{since_epoch.count(), 0}, {since_epoch.count(), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir_ / name).c_str(), times, 0), 0);
  }
  void plant(const std::string& name, std::chrono::seconds age = 1h) {
    plant(name, system_clock::now() - age);
  }
  void plant_empty(const std::string& name, std::chrono::seconds age) {
    std::ofstream(dir_ / name).close();
    const auto since_epoch = std::chrono::duration_cast<std::chrono::seconds>((system_clock::now() - age).time_since_epoch());
    const timespec times[2] = {{since_epoch.count(), 0}, {since_epoch.count(), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir_ / name).c_str(), times, 0), 0);
  }

  std::set<std::string> names() const {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir_)) found.insert(entry.path().filename().string());
    return found;
  }

  fs::path dir_;
};

// The id of a process that has ended and been reaped.
long ended_process() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST_F(RemoveStaleTempFiles, RemovesOnlyTheLeftoversOfItsOwnFile) {
  const long gone = ended_process();
  const long running = 1;  // the first process, running since the machine started
  const auto started = pelto::sight_process(running).started;
  ASSERT_TRUE(started.has_value());
  const auto own = [](long pid, int serial) {
    return pelto::store_temp_file_name("app_data.json", pid, serial);
  };
  plant("app_data.json");
  plant(own(gone, 1));
  plant(own(gone, 2));
  plant(own(running, 1), 0s);             // a live writer's file, being written
  plant(own(running, 2), *started + 5s);  // a writer stuck for long: still running
  plant(own(gone, 3), 5s);                // a killed writer's, found seconds later
  plant_empty(own(gone, 6), 5s);          // its writer may not hold its lock yet
  plant(pelto::store_temp_file_name("other.json", gone, 1));
  plant(".app_data.json.tmp-" + std::to_string(gone));
  fs::create_directory(dir_ / own(gone, 4));
  fs::create_symlink(dir_ / "app_data.json", dir_ / own(gone, 5));
  if (system_clock::now() - (*started + 5s) < pelto::kStoreTempFileMinAge) {
    GTEST_SKIP() << "the machine started too recently to have an old file of a running writer";
  }

  const auto removed = pelto::remove_stale_store_temp_files(dir_ / "app_data.json");
  EXPECT_EQ(std::set<std::string>(removed.begin(), removed.end()),
            (std::set<std::string>{own(gone, 1), own(gone, 2), own(gone, 3)}));
  EXPECT_EQ(names(), (std::set<std::string>{"app_data.json", own(running, 1), own(running, 2), own(gone, 6),
                                            pelto::store_temp_file_name("other.json", gone, 1),
                                            ".app_data.json.tmp-" + std::to_string(gone), own(gone, 4),
                                            own(gone, 5)}));
}

TEST_F(RemoveStaleTempFiles, OwnIdOnAFileOlderThanThisProcessIsALeftover) {
  // Process ids repeat (in a container the program may get the same small one every run): a file
  // written before this process started cannot be this process's.
  const long self = ::getpid();
  plant(pelto::store_temp_file_name("app_data.json", self, 1), 24h * 365);
  plant(pelto::store_temp_file_name("app_data.json", self, 2), 0s);
  EXPECT_EQ(pelto::remove_stale_store_temp_files(dir_ / "app_data.json"),
            std::vector<std::string>{pelto::store_temp_file_name("app_data.json", self, 1)});
}

TEST_F(RemoveStaleTempFiles, AWriterKilledDuringItsWriteLeavesAFileTheNextStartRemovesAtOnce) {
  // What a kill -9 during a save leaves: the writer's steps up to the middle of its write.
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    const auto temp = dir_ / pelto::store_temp_file_name("app_data.json", ::getpid(), 1);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    const bool locked = fd >= 0 && pelto::hold_store_temp_file(fd, temp);
    const bool wrote = locked && ::write(fd, "{\"window_size\": {\"wid", 22) == 22;
    const char told = wrote ? 'w' : 'x';
    if (::write(report[1], &told, 1) != 1) ::_exit(1);
    ::raise(SIGKILL);
  }
  ::close(report[1]);
  char told = 0;
  ASSERT_EQ(::read(report[0], &told, 1), 1);
  ::close(report[0]);
  ASSERT_EQ(told, 'w');
  int status = 0;
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  const std::string left = pelto::store_temp_file_name("app_data.json", writer, 1);
  ASSERT_EQ(names(), std::set<std::string>{left});

  // Well under a minute later: its lock is free, it holds text, and no process has its id.
  EXPECT_EQ(pelto::remove_stale_store_temp_files(dir_ / "app_data.json"), std::vector<std::string>{left});
  EXPECT_TRUE(names().empty());
}

TEST_F(RemoveStaleTempFiles, AFileItsWriterHoldsStaysHoweverOldAndWhateverItsId) {
  // A writer in another process id namespace, or on another machine: its id means nothing here.
  const std::string name = pelto::store_temp_file_name("app_data.json", ended_process(), 1);
  plant(name, 2h);
  const int writer = ::open((dir_ / name).c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_TRUE(pelto::hold_store_temp_file(writer, dir_ / name));
  EXPECT_TRUE(pelto::remove_stale_store_temp_files(dir_ / "app_data.json").empty());
  EXPECT_EQ(names(), std::set<std::string>{name});
  // Nor can another writer take it: it would rather fail than write unlocked.
  const int other = ::open((dir_ / name).c_str(), O_WRONLY | O_CLOEXEC);
  EXPECT_THROW(pelto::hold_store_temp_file(other, dir_ / name), pelto::Error);
  ::close(other);
  // Its writer ends without a rename: the file goes.
  ::close(writer);
  EXPECT_EQ(pelto::remove_stale_store_temp_files(dir_ / "app_data.json"), std::vector<std::string>{name});
}

TEST_F(RemoveStaleTempFiles, AMissingFolderIsNothingToDo) {
  EXPECT_TRUE(pelto::remove_stale_store_temp_files(dir_ / "none" / "app_data.json").empty());
}

}  // namespace
