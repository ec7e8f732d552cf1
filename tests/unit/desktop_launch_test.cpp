/*
 * Checks how a path is turned into the item and folder a file manager should show, and which D-Bus
 * errors mean that no file manager could answer. The path tests run on a small real tree, built
 * anew for each test, with a file, a nested folder and a symbolic link. Accepted paths are
 * compared by their resolved item and folder, refused ones by their error text.
 */
#include "core/desktop/desktop_launch.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "core/error.hpp"

namespace {

namespace fs = std::filesystem;

// A real folder tree: resolution is the file system's, so the test asks the file system.
class RevealTarget : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "reveal_test.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // The temporary folder may itself be reached through a link. Expected paths are built from
    // root_, so it has to be resolved just as the results are.
    root_ = fs::canonical(pattern);
    fs::create_directories(root_ / "docs" / "inner");
    std::ofstream(root_ / "docs" / "report.txt") << "x";
    fs::create_symlink(root_ / "docs" / "report.txt", root_ / "link.txt");
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string error_for(const fs::path& path) {
    try {
      pelto::reveal_target(path);
    } catch (const pelto::Error& e) {
      return e.what();
    }
    // A path that is wrongly accepted gives this text, which shows up as a mismatch with the
    // expected error.
    return "(accepted)";
  }

  fs::path root_;
};

TEST_F(RevealTarget, SelectsTheResolvedItemInItsFolder) {
  // The item is resolved first and its parent taken afterwards. The last row ends in a separator,
  // yet still selects "inner" inside "docs" rather than showing the contents of "inner".
  const struct {
    fs::path path;
    fs::path item;
    fs::path folder;
  } cases[] = {
      {root_ / "docs" / "report.txt", root_ / "docs" / "report.txt", root_ / "docs"},
      // The folder shown is the one that really holds the item, not the link's.
      {root_ / "link.txt", root_ / "docs" / "report.txt", root_ / "docs"},
      {root_ / "docs" / "inner" / ".." / "." / "report.txt", root_ / "docs" / "report.txt", root_ / "docs"},
      {root_ / "docs" / "inner" / "", root_ / "docs" / "inner", root_ / "docs"},
  };
  for (const auto& c : cases) {
    auto target = pelto::reveal_target(c.path);
    EXPECT_EQ(target.item, c.item) << c.path;
    EXPECT_EQ(target.folder, c.folder) << c.path;
  }
}

TEST_F(RevealTarget, RelativePathsStartAtTheWorkingFolder) {
  const auto previous = fs::current_path();
  fs::current_path(root_ / "docs" / "inner");
  auto target = pelto::reveal_target("../report.txt");
  // The working folder is shared by the whole process, so it is put back before the check.
  fs::current_path(previous);
  EXPECT_EQ(target.item, root_ / "docs" / "report.txt");
}

TEST_F(RevealTarget, RefusesWithTheSystemsTextOrForALackingParent) {
  EXPECT_EQ(error_for(root_ / "missing.txt"), "No such file or directory");
  EXPECT_EQ(error_for(root_ / "docs" / "report.txt" / "x"), "Not a directory");
  // The link exists but its target does not, so resolving it fails as for a missing file.
  fs::create_symlink(root_ / "gone", root_ / "dangling");
  EXPECT_EQ(error_for(root_ / "dangling"), "No such file or directory");
  EXPECT_EQ(error_for("/"), "Path doesn't have a parent: /");
  // "/.." resolves to "/", and the message names the resolved path, not the one passed in.
  EXPECT_EQ(error_for("/.."), "Path doesn't have a parent: /");
}

TEST(FileManagerUnavailable, OnlyWhenNoFileManagerAnswered) {
  // Names must match in full: ServiceUnknown counts, ServiceUnknownX does not. An unknown or empty
  // name counts as a file manager that is there.
  const struct {
    const char* name;
    bool unavailable;
  } cases[] = {
      {"org.freedesktop.DBus.Error.ServiceUnknown", true},
      {"org.freedesktop.DBus.Error.NameHasNoOwner", true},
      {"org.freedesktop.DBus.Error.UnknownMethod", true},
      {"org.freedesktop.DBus.Error.UnknownInterface", true},
      {"org.freedesktop.DBus.Error.UnknownObject", true},
      {"org.freedesktop.DBus.Error.Spawn.ExecFailed", true},
      {"org.freedesktop.DBus.Error.Spawn.ChildExited", true},
      // A file manager is there: it failed or is slow, and a second window would be worse.
      {"org.freedesktop.DBus.Error.NoReply", false},
      {"org.freedesktop.DBus.Error.Timeout", false},
      {"org.freedesktop.DBus.Error.AccessDenied", false},
      {"org.freedesktop.DBus.Error.Failed", false},
      {"org.example.FileManager.Error.Busy", false},
      {"org.freedesktop.DBus.Error.ServiceUnknownX", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(pelto::file_manager_unavailable(c.name), c.unavailable) << c.name;
}

}  // namespace
