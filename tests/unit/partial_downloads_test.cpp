#include "core/desktop/partial_downloads.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class PartialDownloadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep parallel runs out of each other's folders.
    root_ = fs::temp_directory_path() / ("partial-downloads-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(folder());
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path folder() const { return root_ / "Downloads"; }
  fs::path list() const { return root_ / "state" / "partial_downloads"; }
  fs::path file(const std::string& name, fs::file_time_type written) const {
    const fs::path path = folder() / name;
    // The temporary stream closes at the end of this statement, so its write cannot disturb the
    // time set next.
    std::ofstream(path) << "bytes";
    fs::last_write_time(path, written);
    return path;
  }

  fs::path root_;
  const fs::file_time_type now = fs::file_time_type::clock::now();
};

// A partial file of a run, reserved as a download does, then written and dated `written`.
fs::path reserved(pelto::PartialDownloads& run, const fs::path& folder, const std::string& name,
                  fs::file_time_type written) {
  const fs::path partial = run.list_new(folder, name);
  EXPECT_FALSE(run.create(partial));
  std::ofstream(partial) << "bytes";
  fs::last_write_time(partial, written);
  return partial;
}

TEST_F(PartialDownloadsTest, AStartRemovesWhatADeadRunLeftAndNothingElse) {
  const auto old = now - 5min;
  fs::path video, song, fresh, finished;
  {
    pelto::PartialDownloads run(list());
    video = reserved(run, folder(), "video.mp4", old);
    std::ofstream(video.string() + ".wkdownload") << "engine";
    fs::last_write_time(video.string() + ".wkdownload", old);
    song = reserved(run, folder(), "song.ogg", old);
    fresh = reserved(run, folder(), "fresh.zip", now - 10s);  // maybe still written by another machine
    finished = reserved(run, folder(), "finished.txt", old);
    run.remove(finished);
  }  // killed here
  file("other-program.iso.part", old);

  pelto::PartialDownloads next(list());
  const auto removed = next.remove_left_behind(now);
  EXPECT_EQ(removed.size(), 3u);
  EXPECT_FALSE(fs::exists(video));
  EXPECT_FALSE(fs::exists(video.string() + ".wkdownload"));
  EXPECT_FALSE(fs::exists(song));
  EXPECT_TRUE(fs::exists(fresh));
  EXPECT_TRUE(fs::exists(finished)) << "no longer listed";
  EXPECT_TRUE(fs::exists(folder() / "other-program.iso.part"));

  // The young one is still listed, for a later start.
  fs::last_write_time(fresh, old);
  pelto::PartialDownloads later(list());
  EXPECT_EQ(later.remove_left_behind(now), std::vector<fs::path>{fresh});
  EXPECT_FALSE(fs::exists(list())) << "an empty list is no file";
}

// A run killed at each step of a download's life: from listing the partial name to moving the
// finished file to its name. Another program's file of the same name, there before or made while
// the run was dead, is never removed, and no file of the run's stays once a later start finds it old.
TEST_F(PartialDownloadsTest, AKillAtAnyStepLeavesNoFileOfOursAndRemovesNoneOfAnothers) {
  enum Step { listed, created, written_by_the_engine, replaced_by_the_engine, moved_to_its_name, unlisted };
  for (const Step killed_after : {listed, created, written_by_the_engine, replaced_by_the_engine, moved_to_its_name,
                                  unlisted}) {
    SCOPED_TRACE(killed_after);
    fs::remove_all(root_);
    fs::create_directories(folder());
    // Another program's download of the very name the site chose, there before the run.
    const fs::path theirs = file("film.mkv.part", now - 1h);
    fs::path partial;
    {
      pelto::PartialDownloads run(list());
      partial = run.list_new(folder(), "film.mkv");
      EXPECT_NE(partial, theirs);
      EXPECT_EQ(partial.parent_path(), folder());
      EXPECT_TRUE(pelto::is_partial_download_name(partial.filename().string())) << partial;
      if (killed_after > listed) {
        EXPECT_FALSE(run.create(partial));
      }
      if (killed_after > created) std::ofstream(partial.string() + ".wkdownload") << "half";
      if (killed_after > written_by_the_engine) fs::rename(partial.string() + ".wkdownload", partial);
      if (killed_after > replaced_by_the_engine) fs::rename(partial, folder() / "film.mkv");
      if (killed_after > moved_to_its_name) run.remove(partial);
    }  // killed here
    // A file that another program makes under a listed name while the run is dead is the token's
    // chance of 1 in 2^32; theirs, made meanwhile, under the plain name:
    file("film.mkv.part.wkdownload", now - 1h);
    for (const auto& written : std::vector<fs::path>{partial, partial.string() + ".wkdownload"})
      if (fs::exists(written)) fs::last_write_time(written, now - 5min);

    pelto::PartialDownloads next(list());
    next.remove_left_behind(now);
    EXPECT_TRUE(fs::exists(theirs));
    EXPECT_TRUE(fs::exists(folder() / "film.mkv.part.wkdownload"));
    EXPECT_FALSE(fs::exists(partial));
    EXPECT_FALSE(fs::exists(partial.string() + ".wkdownload"));
    EXPECT_EQ(fs::exists(folder() / "film.mkv"), killed_after > replaced_by_the_engine) << "the user's finished file";
    EXPECT_FALSE(fs::exists(list()));
  }
}

TEST_F(PartialDownloadsTest, ANameIsReservedOnlyWhileNoFileHasIt) {
  pelto::PartialDownloads run(list());
  const fs::path partial = run.list_new(folder(), "notes.txt");
  EXPECT_NE(run.list_new(folder(), "notes.txt"), partial) << "each reservation has a token of its own";
  EXPECT_FALSE(run.create(partial));
  EXPECT_EQ(run.create(partial), std::errc::file_exists);
  EXPECT_EQ(fs::status(partial).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  // Not through a link either: the link's target is never made or opened.
  const fs::path link = run.list_new(folder(), "link.txt");
  fs::create_symlink(folder() / "elsewhere", link);
  EXPECT_EQ(run.create(link), std::errc::file_exists);
  EXPECT_FALSE(fs::exists(folder() / "elsewhere"));
}

TEST(PartialDownloadName, OnlyTheFormTheProgramMakesCounts) {
  for (const auto& [name, ours] : std::vector<std::pair<std::string, bool>>{
           {"film.mkv.0123abcd.part", true},
           {"x.ffffffff.part", true},
           {"film.mkv.part", false},         // another program's, or an older run's
           {".0123abcd.part", false},        // no name before the token
           {"film.mkv.0123ABCD.part", false},
           {"film.mkv.0123abc.part", false},
           {"film.mkv.0123abcd", false},
           {"film.mkv.0123abcd.part.wkdownload", false},
       })
    EXPECT_EQ(pelto::is_partial_download_name(name), ours) << name;
}

TEST_F(PartialDownloadsTest, AListThatNamesOtherFilesIsNotObeyed) {
  const auto old = now - 5min;
  const fs::path precious = file("thesis.odt", old);
  const fs::path target = file("target.0123abcd.part", old);
  const fs::path link = folder() / "link.0123abcd.part";
  fs::create_symlink(target, link);
  fs::create_directories(list().parent_path());
  std::ofstream(list()) << precious.string() << "\nrelative.0123abcd.part\n" << link.string() << "\n";

  pelto::PartialDownloads next(list());
  EXPECT_EQ(next.remove_left_behind(now), std::vector<fs::path>{});
  EXPECT_TRUE(fs::exists(precious));
  EXPECT_TRUE(fs::exists(target));
  EXPECT_TRUE(fs::is_symlink(link));
}

TEST_F(PartialDownloadsTest, NoListIsNothingToDo) {
  pelto::PartialDownloads first(list());
  EXPECT_TRUE(first.remove_left_behind(now).empty());
}

}  // namespace
