/*
 * Checks path handling, first the general text functions and then the mapping from directory names
 * to a user's folders. The folders and the working directory are passed in as made-up values, so
 * the expected strings do not depend on the machine. resolve_in_directory combines the two: it
 * takes a directory by name, adds a relative path and refuses a result outside that directory.
 */
#include "core/path_rules.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.hpp"

namespace {

namespace paths = pelto::paths;

TEST(PathRules, NormalizeResolvesDotsAndKeepsOneTrailingSlash) {
  // Double dots cancel the name before them. Those left over stay in a relative path and vanish at
  // the root: a/../../b becomes ../b, while /../../a becomes /a.
  const struct {
    const char* path;
    const char* normalized;
  } cases[] = {
      {"", "."},
      {".", "."},
      {"./", "./"},
      {"/", "/"},
      {"//", "/"},
      {"/a//b/./c", "/a/b/c"},
      {"a/b/../c", "a/c"},
      {"a/..", "."},
      {"a/../", "./"},
      {"../../a", "../../a"},
      {"a/../../b", "../b"},
      {"/../../a", "/a"},
      {"/a/b/..", "/a"},
      {"a/b/", "a/b/"},
      {"a/b//", "a/b/"},
      {"..a/b..", "..a/b.."},
  };
  for (const auto& c : cases) EXPECT_EQ(paths::normalize(c.path), c.normalized) << '"' << c.path << '"';
}

TEST(PathRules, DirnameBasenameAndExtname) {
  // The extension starts at the last dot, unless that dot opens the name: .bashrc has none,
  // .config.json has .json, and a name ending in a dot has just the dot. The name .. has none
  // either. Slashes at the end are dropped before the name is taken.
  const struct {
    const char* path;
    const char* dirname;
    const char* basename;
    const char* extname;
  } cases[] = {
      {"", ".", "", ""},
      {"/", "/", "", ""},
      {"///", "/", "", ""},
      {"a", ".", "a", ""},
      {"/a", "/", "a", ""},
      {"//a", "/", "a", ""},
      {"/a/b.txt", "/a", "b.txt", ".txt"},
      {"/a//b.tar.gz//", "/a", "b.tar.gz", ".gz"},
      {"a/b/", "a", "b", ""},
      {"a/.bashrc", "a", ".bashrc", ""},
      {"a/.config.json", "a", ".config.json", ".json"},
      {"a/file.", "a", "file.", "."},
      {"a/..", "a", "..", ""},
      {"a/...", "a", "...", "."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.path + '"');
    EXPECT_EQ(paths::dirname(c.path), c.dirname);
    EXPECT_EQ(paths::basename(c.path), c.basename);
    EXPECT_EQ(paths::extname(c.path), c.extname);
  }
}

TEST(PathRules, BasenameDropsASuffixOnlyWhenSomethingRemains) {
  EXPECT_EQ(paths::basename("/a/b.html", ".html"), "b");
  EXPECT_EQ(paths::basename("/a/b.html/", ".html"), "b");
  EXPECT_EQ(paths::basename("/a/.html", ".html"), ".html");
  EXPECT_EQ(paths::basename("/a/b.html", ".htm"), "b.html");
  // The suffix equals the whole name, and removing it would leave nothing.
  EXPECT_EQ(paths::basename("/a/b.html", "b.html"), "b.html");
}

TEST(PathRules, JoinAndResolve) {
  // An absolute part means different things to the two functions. join runs it on like any other,
  // so a/ and /b/ give a/b/, while resolve starts again from it and gives /b. resolve also drops
  // the slash at the end, which join keeps.
  const struct {
    std::vector<std::string> parts;
    const char* joined;
    const char* resolved;  // from the working directory "/work/dir"
  } cases[] = {
      {{}, ".", "/work/dir"},
      {{"", ""}, ".", "/work/dir"},
      {{"a", "b"}, "a/b", "/work/dir/a/b"},
      {{"a/", "/b/"}, "a/b/", "/b"},
      {{"a/", "b/"}, "a/b/", "/work/dir/a/b"},
      {{"a", "", "b"}, "a/b", "/work/dir/a/b"},
      {{"/x", "y", "../z"}, "/x/z", "/x/z"},
      {{"a", "/x", "y"}, "a/x/y", "/x/y"},
      {{"..", "..", ".."}, "../../..", "/"},
      {{"/", "."}, "/", "/"},
      {{"a", "../.."}, "..", "/work"},
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const auto& part : c.parts) trace += "\"" + part + "\" ";
    SCOPED_TRACE(trace);
    EXPECT_EQ(paths::join(c.parts), c.joined);
    EXPECT_EQ(paths::resolve(c.parts, "/work/dir"), c.resolved);
  }
}

TEST(PathRules, IsAbsolute) {
  EXPECT_TRUE(paths::is_absolute("/"));
  EXPECT_TRUE(paths::is_absolute("//a"));
  EXPECT_FALSE(paths::is_absolute(""));
  EXPECT_FALSE(paths::is_absolute("a/b"));
  EXPECT_FALSE(paths::is_absolute("./a"));
  EXPECT_FALSE(paths::is_absolute("~/a"));
}

pelto::UserFolders folders() {
  // Folders not set here stay at their default, and a test below counts on that for known names it
  // expects to be refused.
  pelto::UserFolders f;
  f.home = "/home/ada";
  f.temp = "/tmp";
  f.config = "/home/ada/.config";
  f.data = "/home/ada/.local/share";
  f.cache = "/home/ada/.cache";
  f.desktop = "/home/ada/Desktop";
  return f;
}

constexpr const char* id = "com.example.app";

TEST(PathRules, DirectoryNamesMapToTheUsersFolders) {
  // AppData lies under the config folder although Data does not, and AppLog is a logs folder
  // inside the one for AppLocalData.
  const struct {
    const char* name;
    const char* folder;
  } cases[] = {
      {"AppConfig", "/home/ada/.config/com.example.app"},
      {"AppData", "/home/ada/.config/com.example.app"},
      {"AppLocalData", "/home/ada/.local/share/com.example.app"},
      {"AppCache", "/home/ada/.cache/com.example.app"},
      {"AppLog", "/home/ada/.local/share/com.example.app/logs"},
      {"Home", "/home/ada"},
      {"Temp", "/tmp"},
      {"Config", "/home/ada/.config"},
      {"Data", "/home/ada/.local/share"},
      {"LocalData", "/home/ada/.local/share"},
      {"Cache", "/home/ada/.cache"},
      {"Desktop", "/home/ada/Desktop"},
  };
  for (const auto& c : cases) EXPECT_EQ(paths::resolve_directory(c.name, folders(), id), c.folder) << c.name;
}

TEST(PathRules, UnknownOrMissingDirectoriesAreErrors) {
  // Names are matched exactly, so another case or a space at the end is as unknown as a made-up
  // name.
  for (const char* name : {"", "appconfig", "AppConfig ", "Font", "../Home"})
    EXPECT_THROW(paths::resolve_directory(name, folders(), id), pelto::Error) << '"' << name << '"';
  // Known names the user has no folder for.
  for (const char* name : {"Runtime", "Download", "Template"})
    EXPECT_THROW(paths::resolve_directory(name, folders(), id), pelto::Error) << name;
}

TEST(PathRules, RelativePathsStayInsideTheirDirectory) {
  // a/../../com.example.app.other ends in a sibling whose path starts with the same characters as
  // the allowed folder, so a plain comparison of beginnings would let it through. ..b is an
  // ordinary file name and must pass.
  const struct {
    const char* relative;
    const char* resolved;  // nullptr: refused
  } cases[] = {
      {"", "/home/ada/.config/com.example.app"},
      {".", "/home/ada/.config/com.example.app"},
      {"app_data.json", "/home/ada/.config/com.example.app/app_data.json"},
      {"a/./b//c/", "/home/ada/.config/com.example.app/a/b/c"},
      {"a/../b", "/home/ada/.config/com.example.app/b"},
      {"..b", "/home/ada/.config/com.example.app/..b"},
      {"..", nullptr},
      {"../", nullptr},
      {"a/../..", nullptr},
      {"a/../../com.example.app.other", nullptr},
      {"/etc/passwd", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.relative + '"');
    if (c.resolved) {
      EXPECT_EQ(paths::resolve_in_directory("AppConfig", c.relative, folders(), id), c.resolved);
    } else {
      EXPECT_THROW(paths::resolve_in_directory("AppConfig", c.relative, folders(), id), pelto::Error);
    }
  }
}

}  // namespace
