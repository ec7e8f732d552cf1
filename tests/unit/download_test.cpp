#include "core/desktop/download.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace pelto {
namespace {

TEST(DownloadOutcome, OnlyTheMainFramesAnswerTheViewCannotShowGoesToTheDownloadsAndAnErrorFails) {
  using enum ResponseFate;
  const struct {
    const char* name;
    unsigned status;
    bool showable;
    bool main_resource;
    ResponseFate fate;
  } cases[] = {
      {"a page", 200, true, true, engine},
      {"the site's error page", 404, true, true, engine},
      {"an empty body without a type, read as text", 200, true, true, engine},
      {"no content", 204, true, true, engine},
      {"a file linked from the page", 200, false, true, saved},
      {"bytes without a type, read as application/octet-stream", 200, false, true, saved},
      {"an address without a status (data:, file:)", 0, false, true, saved},
      {"the last status below the errors", 399, false, true, saved},
      {"a file the server does not have", 404, false, true, failed},
      {"a bad request, the first error status", 400, false, true, failed},
      {"the server's own failure", 500, false, true, failed},
      {"a frame's document of a type the view cannot show", 200, false, false, engine},
      {"a frame's error of a type the view cannot show", 404, false, false, engine},
      {"a frame's page", 200, true, false, engine},
  };
  for (const auto& c : cases)
    EXPECT_EQ(response_fate(c.status, c.showable, c.main_resource), c.fate) << c.name;
}

TEST(DownloadOutcome, ABodyIsCutShortOnlyWhenFewerBytesCameThanAnnounced) {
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

TEST(DownloadOutcome, OnlyASaveWhileTheWindowIsAwayIsAnnounced) {
  for (auto end : {DownloadEnd::saved, DownloadEnd::cancelled, DownloadEnd::failed, DownloadEnd::cut_short,
                   DownloadEnd::not_saved}) {
    SCOPED_TRACE(static_cast<int>(end));
    EXPECT_EQ(announces_download_end(end, false), end == DownloadEnd::saved);
    EXPECT_FALSE(announces_download_end(end, true));
  }
}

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
    SCOPED_TRACE(std::string(c.name) + " / " + c.reason);
    EXPECT_EQ(download_end_text(c.end, c.name, c.reason), c.text);
  }
}

}  // namespace
}  // namespace pelto
