/*
 * Checks reading a whole file under a size limit and replacing a file, against real files in a
 * temporary folder. The fixture makes a fresh folder for each test and removes it afterwards, so
 * tests share no files. The replacing tests build on the same fixture and also compare the
 * process's open descriptors before and after.
 */
#include "core/atomic_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/error.hpp"

namespace {

namespace fs = std::filesystem;

class ReadWholeFile : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's final name over the X characters, so the pattern has to be a
    // string that can be changed.
    std::string pattern = (fs::temp_directory_path() / "atomic_file_test.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
};

TEST_F(ReadWholeFile, AFileLargerThanTheLimitIsNotRead) {
  struct Case {
    // Serves both as the file's name in the folder and as the label in a failure report.
    const char* name;
    std::optional<std::string> bytes;  // nullopt: no file
    std::size_t max_size;
    bool read;
  };
  const std::string block(40000, 'x');  // more than one read's worth
  // The limit is inclusive: 40000 bytes pass a limit of 40000 and 40001 do not, while an empty
  // file passes even a limit of 0.
  const Case cases[] = {
      {"at the limit", block, block.size(), true},
      {"one byte over", block + "y", block.size(), false},
      {"empty, with no room", std::string(), 0, true},
      {"one byte, with no room", "y", 0, false},
      {"no limit", block, std::numeric_limits<std::size_t>::max(), true},
      {"missing", std::nullopt, 10, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir_ / c.name;
    if (c.bytes) std::ofstream(file, std::ios::binary) << *c.bytes;
    const auto text = pelto::read_whole_file(file, c.max_size);
    EXPECT_EQ(text.has_value(), c.read);
    if (text) {
      EXPECT_EQ(*text, *c.bytes);
    }
  }
}

TEST_F(ReadWholeFile, AFileWhoseSizeSaysNothingIsStoppedAtTheLimit) {
  // The kernel's files give 0 as their size and hold more.
  EXPECT_EQ(pelto::read_whole_file("/proc/self/status", 16), std::nullopt);
  const auto whole = pelto::read_whole_file("/proc/self/status");
  ASSERT_TRUE(whole);
  // Shows that the refusal above came from the limit of 16 and not from an unreadable file.
  EXPECT_GT(whole->size(), 16u);
}

}  // namespace

namespace {

// Walking the folder opens a descriptor that is counted too, but it adds the same to the counts
// before and after.
std::size_t open_descriptors() {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

class ReplaceFile : public ReadWholeFile {};

TEST_F(ReplaceFile, LeavesNoDescriptorAndNoTemporaryFileOnEitherPath) {
  const std::size_t before = open_descriptors();
  pelto::replace_file(dir_ / "app_data.json", "{\"a\": 1}");
  pelto::replace_file(dir_ / "app_data.json", "{\"a\": 2}");
  EXPECT_EQ(pelto::read_whole_file(dir_ / "app_data.json"), "{\"a\": 2}");
  // A folder in the target's place: the rename fails.
  fs::create_directory(dir_ / "taken");
  EXPECT_THROW(pelto::replace_file(dir_ / "taken", "{}"), pelto::Error);
  EXPECT_EQ(open_descriptors(), before);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
  // A folder is listed in no fixed order, so the names are sorted before comparing; a leftover
  // temporary file would show up as an extra name.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"app_data.json", "taken"}));
}

}  // namespace
