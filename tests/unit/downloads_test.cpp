/*
 * Checks how a file name suggested by a server becomes one to save under: cleaned, cut to a byte
 * limit and numbered when an earlier name cannot be used. The tests compare exact results, or, for
 * long names, the length and the ending.
 */
#include "core/desktop/downloads.hpp"

#include <gtest/gtest.h>

#include <string>

namespace pelto {
namespace {

TEST(DownloadNames, HostileSuggestionsBecomeOrdinaryNamesInTheFolder) {
  const struct {
    // A std::string rather than a C string, because one row has a zero byte in the middle and
    // needs its length of 7 given.
    std::string suggested;
    std::string safe;
  } cases[] = {
      {"report.pdf", "report.pdf"},
      {"My Photo (2).JPG", "My Photo (2).JPG"},
      {"résumé.txt", "résumé.txt"},
      {"../../x", "x"},
      {"..\\..\\windows\\x.exe", "x.exe"},
      {"/etc/passwd", "passwd"},
      {"folder/", "download"},
      {".bashrc", "bashrc"},
      {"...hidden.txt", "hidden.txt"},
      {" . .profile", "profile"},
      {"..", "download"},
      {".", "download"},
      {"", "download"},
      {"name.txt.", "name.txt"},
      {"name.txt   ", "name.txt"},
      {std::string("a\0b.txt", 7), "ab.txt"},
      {"line\nbreak\r.txt", "linebreak.txt"},
      {"tab\tbell\a\x7f.txt", "tabbell.txt"},
      {"\x1b[31mred.txt", "[31mred.txt"},
      {"evil\xe2\x80\xaetxt.exe", "eviltxt.exe"},  // a right-to-left override hides the real extension
      {"bad\xff\xfe.bin", "bad.bin"},
      {"\xc2\x85next.txt", "next.txt"},  // a C1 control
  };
  for (const auto& c : cases) EXPECT_EQ(safe_download_name(c.suggested), c.safe) << c.suggested;
}

TEST(DownloadNames, LongNamesAreCutKeepingTheExtensionAndWholeCharacters) {
  const std::string long_ascii = std::string(300, 'a') + ".zip";
  const std::string ascii = safe_download_name(long_ascii);
  // 304 single-byte characters can be cut to exactly the limit.
  EXPECT_EQ(ascii.size(), kMaxDownloadNameBytes);
  EXPECT_TRUE(ascii.ends_with("aaa.zip"));

  std::string wide;
  for (int i = 0; i < 150; ++i) wide += "\xc3\xa9";  // é, two bytes each
  const std::string cut = safe_download_name(wide + ".txt");
  // With two-byte characters the cut may have to stop one byte below the limit, so the size is not
  // compared exactly. Taking off the 4 bytes of ".txt" must leave an even count.
  EXPECT_LE(cut.size(), kMaxDownloadNameBytes);
  EXPECT_TRUE(cut.ends_with(".txt"));
  EXPECT_EQ((cut.size() - 4) % 2, 0u) << "a character was cut in half";

  const std::string no_extension(400, 'b');
  EXPECT_EQ(safe_download_name(no_extension), std::string(kMaxDownloadNameBytes, 'b'));
  // What looks like an extension but is most of the name is not kept whole.
  const std::string long_tail = "a." + std::string(300, 'c');
  // Keeping the 301 bytes from the dot onwards as an extension would leave no sensible room for
  // the name, so this is cut like a name without one.
  EXPECT_EQ(safe_download_name(long_tail).size(), kMaxDownloadNameBytes);
}

TEST(DownloadNames, LaterAttemptsAreNumberedBeforeTheExtension) {
  // Attempt 0 is the name unchanged. The number goes before the last dot, except that ".tar.gz"
  // stays together; a name without a dot gets it at the end.
  const struct {
    const char* name;
    unsigned attempt;
    const char* numbered;
  } cases[] = {
      {"report.pdf", 0, "report.pdf"},
      {"report.pdf", 1, "report (1).pdf"},
      {"report.pdf", 12, "report (12).pdf"},
      {"README", 2, "README (2)"},
      {"archive.tar.gz", 1, "archive (1).tar.gz"},
      {"my.holiday.photo.jpg", 1, "my.holiday.photo (1).jpg"},
      {"download", 3, "download (3)"},
  };
  for (const auto& c : cases) EXPECT_EQ(numbered_download_name(c.name, c.attempt), c.numbered) << c.name;
}

}  // namespace
}  // namespace pelto
