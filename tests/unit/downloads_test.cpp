/*
 * Checks two decisions about downloads: who handles a response, and whether the end of a download
 * is announced. Both are plain functions of their arguments, so each row or loop step is
 * independent.
 */
#include "core/desktop/downloads.hpp"

#include <gtest/gtest.h>

namespace pelto {
namespace {

// The engine keeps whatever it can show, and everything that is not the main resource, whatever
// the status. Of the rest, a status of 400 or more fails and a lower one is saved: 399 is saved,
// 400 fails, and 0, for addresses without a status, is saved too.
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

// The second argument tells whether the window is in front of the user: with true, no listed end
// is announced.
TEST(DownloadOutcome, OnlyASaveWhileTheWindowIsAwayIsAnnounced) {
  for (auto end : {DownloadEnd::saved, DownloadEnd::cancelled, DownloadEnd::failed, DownloadEnd::cut_short,
                   DownloadEnd::not_saved}) {
    SCOPED_TRACE(static_cast<int>(end));
    // The expected value is worked out from the end itself, so it is true for saved alone.
    EXPECT_EQ(announces_download_end(end, false), end == DownloadEnd::saved);
    EXPECT_FALSE(announces_download_end(end, true));
  }
}

}  // namespace
}  // namespace pelto
