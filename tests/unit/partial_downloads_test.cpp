/*
 * Checks how partial files of an earlier run are cleaned up through a list kept on disk. A run
 * lists a path with add and takes it back with remove; the next object built on the same list file
 * deletes what is still listed, provided the file is old enough. The fixture gives each test its
 * own folder tree, and the inner blocks play a run that ended with entries still listed.
 */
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

TEST_F(PartialDownloadsTest, AStartRemovesWhatADeadRunLeftAndNothingElse) {
  const auto old = now - 5min;
  {
    pelto::PartialDownloads run(list());
    run.add(file("video.mp4.part", old));
    // Not listed itself, but it goes together with the video it is named after, which is why three
    // paths are removed for two old listed files.
    file("video.mp4.part.wkdownload", old);
    run.add(file("song.ogg.part", old));
    run.add(file("fresh.zip.part", now - 10s));  // maybe still written by another machine
    run.add(file("finished.txt.part", old));
    run.remove(folder() / "finished.txt.part");
  }  // killed here
  file("other-program.iso.part", old);

  pelto::PartialDownloads next(list());
  const auto removed = next.remove_left_behind(now);
  EXPECT_EQ(removed.size(), 3u);
  EXPECT_FALSE(fs::exists(folder() / "video.mp4.part"));
  EXPECT_FALSE(fs::exists(folder() / "video.mp4.part.wkdownload"));
  EXPECT_FALSE(fs::exists(folder() / "song.ogg.part"));
  EXPECT_TRUE(fs::exists(folder() / "fresh.zip.part"));
  EXPECT_TRUE(fs::exists(folder() / "finished.txt.part")) << "no longer listed";
  EXPECT_TRUE(fs::exists(folder() / "other-program.iso.part"));

  // The young one is still listed, for a later start.
  fs::last_write_time(folder() / "fresh.zip.part", old);
  pelto::PartialDownloads later(list());
  EXPECT_EQ(later.remove_left_behind(now), std::vector<fs::path>{folder() / "fresh.zip.part"});
  EXPECT_FALSE(fs::exists(list())) << "an empty list is no file";
}

TEST_F(PartialDownloadsTest, RemovingTakesBackOneListingOnly) {
  const auto old = now - 5min;
  {
    pelto::PartialDownloads run(list());
    const auto partial = file("clip.mp4.part", old);
    run.add(partial);  // a download's
    run.add(partial);  // another download that then found the name taken
    // Two adds and one remove leave one listing, so the file is still cleaned up on the next
    // start.
    run.remove(partial);
  }  // killed here
  pelto::PartialDownloads next(list());
  EXPECT_EQ(next.remove_left_behind(now), std::vector<fs::path>{folder() / "clip.mp4.part"});
}

TEST_F(PartialDownloadsTest, AListThatNamesOtherFilesIsNotObeyed) {
  const auto old = now - 5min;
  const fs::path precious = file("thesis.odt", old);
  const fs::path target = file("target.part", old);
  const fs::path link = folder() / "link.part";
  fs::create_symlink(target, link);
  // SetUp creates the download folder alone, so the list's folder has to be made here.
  fs::create_directories(list().parent_path());
  // One path per line. All three must be passed over: a name that does not end in .part, a path
  // that is not absolute, and a symbolic link, whose target must survive too.
  std::ofstream(list()) << precious.string() << "\nrelative.part\n" << link.string() << "\n";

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
