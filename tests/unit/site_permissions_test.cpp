/*
 * Checks how remembered permission answers survive a trip through their JSON text, and how a
 * request is judged against them. The first tests load a text with from_text or fill an empty
 * object with remember, then query it. The last test hands such answers to
 * judge_permission_request together with the requester, the site's origin and the local origin.
 * Each test builds its own answers, so the tests can run in any order.
 */
#include "core/desktop/site_permissions.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using pelto::PermissionAnswers;
using pelto::PermissionVerdict;
using pelto::SitePermission;

constexpr const char* site = "https://m.quenlo.com";
constexpr const char* local = "quenlo://localhost";

// One bad part fails the whole text. The last two inputs hold a well-formed answer before the bad
// member, and still the result is nullopt rather than the good half.
TEST(PermissionAnswers, TextsNotOfTheFilesShapeDoNotLoad) {
  const std::string texts[] = {
      "",
      "not json",
      "[]",
      "{\"https://m.quenlo.com\": true}",
      "{\"https://m.quenlo.com\": {\"notifications\": \"yes\"}}",
      "{\"https://m.quenlo.com\": {\"camera\": 1}}",
      "{\"https://m.quenlo.com\": {\"notifications\": true}} trailing",
      "{\"https://m.quenlo.com\": {\"notifications\": true}, \"https://x.test\": []}",
      "{\"https://m.quenlo.com\": {\"notifications\": true}, \"caf\xE9\": {}}",
  };
  for (const auto& text : texts) EXPECT_EQ(PermissionAnswers::from_text(text), std::nullopt) << text;
}

TEST(PermissionAnswers, RoundTripsAndKeepsOutUnknownPermissions) {
  // An unknown name such as teleport, with a boolean beside it, does not make the text fail to
  // load, unlike a known name with a value of the wrong type.
  const auto loaded = PermissionAnswers::from_text(
      "{\"https://m.quenlo.com\": {\"notifications\": true, \"location\": false, \"teleport\": true}}");
  ASSERT_TRUE(loaded);
  const PermissionAnswers& answers = *loaded;
  EXPECT_EQ(answers.answer(site, SitePermission::notifications), true);
  EXPECT_EQ(answers.answer(site, SitePermission::location), false);
  // No answer is a third state beside true and false; the judge turns it into a question.
  EXPECT_EQ(answers.answer(site, SitePermission::camera), std::nullopt);
  EXPECT_EQ(answers.answer("https://other.test", SitePermission::notifications), std::nullopt);
  // Compares two written texts and not the input, whose spacing need not survive.
  EXPECT_EQ(PermissionAnswers::from_text(answers.to_text())->to_text(), answers.to_text());
  EXPECT_EQ(PermissionAnswers::from_text("{}")->to_text(), "{}");
  EXPECT_EQ(answers.origins_answered(SitePermission::notifications, true), std::vector<std::string>{site});
  EXPECT_TRUE(answers.origins_answered(SitePermission::notifications, false).empty());
}

TEST(PermissionAnswers, TheClipboardReadIsKeptUnderTheWebsName) {
  // A file written before the clipboard was asked about reads as before, beside the new answer.
  auto answers = PermissionAnswers::from_text("{\"https://m.quenlo.com\": {\"camera\": true}}");
  ASSERT_TRUE(answers);
  EXPECT_EQ(answers->answer(site, SitePermission::clipboard_read), std::nullopt);
  answers->remember(site, SitePermission::clipboard_read, false);
  // The expected text goes through from_text and to_text too, so the check does not depend on
  // layout or member order.
  EXPECT_EQ(answers->to_text(), PermissionAnswers::from_text("{\"https://m.quenlo.com\": {\"camera\": true, "
                                                             "\"clipboard-read\": false}}")
                                    ->to_text());
  EXPECT_EQ(answers->answer(site, SitePermission::camera), true);
  EXPECT_EQ(pelto::permission_key(SitePermission::clipboard_read), "clipboard-read");
  EXPECT_EQ(pelto::permission_question(SitePermission::clipboard_read, "m.quenlo.com"),
            "Let “m.quenlo.com” see what you copied?");
}

// The second remember replaces the first. An origin left behind with no answers would show up in
// the text as an empty object.
TEST(PermissionAnswers, ForgettingTheLastAnswerOfAnOriginDropsTheOrigin) {
  PermissionAnswers answers;
  answers.remember(site, SitePermission::camera, false);
  answers.remember(site, SitePermission::camera, true);
  EXPECT_EQ(answers.answer(site, SitePermission::camera), true);
  answers.forget(site, SitePermission::camera);
  // Neither this answer nor, by now, the origin exists. Forgetting must not create an entry.
  answers.forget(site, SitePermission::microphone);
  EXPECT_EQ(answers.to_text(), "{}");
}

// The origin counts before the answer: other.test has a remembered yes for the camera and is
// denied, while the site, with no camera answer, gets ask. Scheme and port belong to the origin,
// so http and port 8443 are refused as well.
TEST(JudgePermissionRequest, OnlyTheSiteIsAskedAndRememberedAnswersAreGiven) {
  PermissionAnswers answers;
  answers.remember(site, SitePermission::notifications, true);
  answers.remember(site, SitePermission::location, false);
  answers.remember("https://other.test", SitePermission::camera, true);
  struct Case {
    const char* requester;
    const char* site_origin;
    SitePermission permission;
    PermissionVerdict verdict;
  } cases[] = {
      {site, site, SitePermission::notifications, PermissionVerdict::allow},
      {site, site, SitePermission::location, PermissionVerdict::deny},
      {site, site, SitePermission::camera, PermissionVerdict::ask},
      // Another origin is refused even with an answer in the file (written by hand).
      {"https://other.test", site, SitePermission::camera, PermissionVerdict::deny},
      {"https://m.quenlo.com:8443", site, SitePermission::camera, PermissionVerdict::deny},
      {"http://m.quenlo.com", site, SitePermission::camera, PermissionVerdict::deny},
      {"", site, SitePermission::camera, PermissionVerdict::deny},
      {site, "", SitePermission::camera, PermissionVerdict::deny},
      // A build whose start address is local still never lets local pages ask.
      {local, local, SitePermission::camera, PermissionVerdict::deny},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pelto::judge_permission_request(c.requester, c.site_origin, local, answers, c.permission), c.verdict)
        << c.requester << " " << pelto::permission_key(c.permission);
}

}  // namespace
