/*
 * Checks the functions that name a download's file and describe how the download ended. The name
 * tests go from a server's suggestion to a safe, length-limited name and then to numbered variants
 * for later attempts. The outcome tests decide whether a body arrived incomplete and which
 * sentence each end shows. Every row stands alone, with no state carried between calls.
 */
#include "core/desktop/download.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace pelto {
namespace {



// What follows the last slash or backslash is kept, dots and spaces are stripped from both ends,
// and control characters, direction overrides and invalid bytes are dropped without a substitute.
// If nothing is left, as with "folder/" or "..", the name becomes "download".
TEST(DownloadNames, HostileSuggestionsBecomeOrdinaryNamesInTheFolder) {
  const struct {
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
  // The inputs are std::string because one holds a zero byte. That row gives its length, 7, since
  // building it from the bare literal would stop after the "a".
  for (const auto& c : cases) EXPECT_EQ(safe_download_name(c.suggested), c.safe) << c.suggested;
}

TEST(DownloadNames, LongNamesAreCutKeepingTheExtensionAndWholeCharacters) {
  const std::string long_ascii = std::string(300, 'a') + ".zip";
  const std::string ascii = safe_download_name(long_ascii);
  EXPECT_EQ(ascii.size(), kMaxDownloadNameBytes);
  // Letters right before ".zip" show that the cut was made in the stem and not at the end of the
  // name.
  EXPECT_TRUE(ascii.ends_with("aaa.zip"));

  std::string wide;
  for (int i = 0; i < 150; ++i) wide += "\xc3\xa9";  // é, two bytes each
  const std::string cut = safe_download_name(wide + ".txt");
  // An upper bound rather than equality: with two-byte characters the stem may have to stop one
  // byte short of the limit.
  EXPECT_LE(cut.size(), kMaxDownloadNameBytes);
  EXPECT_TRUE(cut.ends_with(".txt"));
  // Without the 4 bytes of ".txt" only whole é should remain, so the rest must be even.
  EXPECT_EQ((cut.size() - 4) % 2, 0u) << "a character was cut in half";

  const std::string no_extension(400, 'b');
  EXPECT_EQ(safe_download_name(no_extension), std::string(kMaxDownloadNameBytes, 'b'));
  // What looks like an extension but is most of the name is not kept whole.
  const std::string long_tail = "a." + std::string(300, 'c');
  // Only the length is checked here, not which part of the name survives.
  EXPECT_EQ(safe_download_name(long_tail).size(), kMaxDownloadNameBytes);
}

// Attempt 0 leaves the name alone. The number usually goes before the last dot, as in
// "my.holiday.photo (1).jpg", but ".tar.gz" stays together, so splitting at either the first or
// the last dot alone would fail a row.
TEST(DownloadNames, LaterAttemptsAreNumberedBeforeTheExtension) {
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



// An announced length of 0 means none was given, so nothing can be missing. An encoded body is
// never judged, because its decoded size may be smaller or larger than the length announced.
TEST(DownloadOutcome, ABodyIsCutShortOnlyWhenFewerBytesCameThanAnnounced) {
  // The largest lengths need an exact integer comparison: converted to double, huge and huge - 1
  // would round to the same value and the missing byte would go unnoticed.
  constexpr std::uint64_t huge = std::numeric_limits<std::uint64_t>::max();
  const struct {
    const char* name;
    std::uint64_t announced;
    std::uint64_t received;
    bool encoded;
    bool cut;
  } cases[] = {
      {"all of it", 1000, 1000, false, false},
      {"one byte missing", 1000, 999, false, true},
      {"nothing came", 1000, 0, false, true},
      {"more than announced", 1000, 1001, false, false},
      {"no length announced", 0, 500, false, false},
      {"no length and nothing came", 0, 0, false, false},
      {"encoded: decoded bytes are not comparable", 1000, 10, true, false},
      {"encoded and longer once decoded", 1000, 5000, true, false},
      {"the largest length, one byte missing", huge, huge - 1, false, true},
      {"the largest length, whole", huge, huge, false, false},
  };
  for (const auto& c : cases) EXPECT_EQ(cut_short(c.announced, c.received, c.encoded), c.cut) << c.name;
}

// The reason appears only for failed and not_written; saved and cancelled ignore one they are
// given. A failure with an empty reason also drops the colon, leaving "report.pdf — failed".
TEST(DownloadOutcome, EachEndReadsAsAWholeSentenceOnTheRow) {
  const struct {
    DownloadEnd end;
    const char* name;
    const char* reason;
    const char* text;
  } cases[] = {
      {DownloadEnd::saved, "report (1).pdf", "", "report (1).pdf"},
      {DownloadEnd::saved, "report (1).pdf", "ignored", "report (1).pdf"},
      {DownloadEnd::cancelled, "report.pdf", "Download was cancelled by user", "report.pdf — cancelled"},
      {DownloadEnd::failed, "report.pdf", "Connection terminated unexpectedly",
       "report.pdf — failed: Connection terminated unexpectedly"},
      {DownloadEnd::failed, "report.pdf", "", "report.pdf — failed"},
      {DownloadEnd::cut_short, "report.pdf", "", "report.pdf — the server ended it early"},
      {DownloadEnd::not_saved, "report.pdf", "", "report.pdf — could not be saved"},
      {DownloadEnd::not_written, "report.pdf", "the Downloads folder is read-only",
       "Could not save report.pdf: the Downloads folder is read-only"},
      // Names and reasons come from the server: taken as they are, never read for marks.
      {DownloadEnd::failed, "{reason}.txt", "{name}", "{reason}.txt — failed: {name}"},
      {DownloadEnd::not_saved, "{name}", "", "{name} — could not be saved"},
  };
  for (const auto& c : cases) {
    // The reason is part of the trace because several rows share a name.
    SCOPED_TRACE(std::string(c.name) + " / " + c.reason);
    EXPECT_EQ(download_end_text(c.end, c.name, c.reason), c.text);
  }
}

}  // namespace
}  // namespace pelto
