#include "core/view/sign_in_prompt.hpp"

#include <gtest/gtest.h>

namespace {

using pelto::SignInChallenge;
using Decision = pelto::SignInGate::Decision;

const SignInChallenge members{"quenlo.example", 443, "Members", false};
const SignInChallenge other_realm{"quenlo.example", 443, "Staff", false};
const SignInChallenge proxy{"quenlo.example", 443, "Members", true};

const SignInChallenge other_host{"files.example", 443, "Members", false};

TEST(SignInGate, OneQuestionAtATimeAndTheOthersWaitTheirTurnInOrder) {
  pelto::SignInGate gate;
  EXPECT_EQ(gate.arrived(members), Decision::ask);
  EXPECT_EQ(gate.arrived(members), Decision::wait);
  EXPECT_EQ(gate.next(), std::nullopt) << "one is asked now";
  EXPECT_EQ(gate.arrived(other_realm), Decision::later);
  EXPECT_EQ(gate.arrived(proxy), Decision::later);
  EXPECT_EQ(gate.arrived(other_realm), Decision::later) << "joins its own turn";
  gate.answered(true);
  EXPECT_EQ(gate.next(), other_realm);
  EXPECT_EQ(gate.arrived(other_realm), Decision::wait);
  EXPECT_EQ(gate.arrived(members), Decision::later) << "asked again, as a wrong password is";
  // Declining one does not decline those still waiting.
  gate.answered(false);
  EXPECT_EQ(gate.next(), proxy);
  gate.dropped();
  EXPECT_EQ(gate.next(), members);
  gate.answered(true);
  EXPECT_EQ(gate.next(), std::nullopt);
  EXPECT_EQ(gate.arrived(other_realm), Decision::decline);
}

TEST(SignInGate, AWithdrawnChallengeLosesItsTurnAndOnlyAFewWaitAtOnce) {
  pelto::SignInGate gate;
  ASSERT_EQ(gate.arrived(members), Decision::ask);
  ASSERT_EQ(gate.arrived(other_host), Decision::later);
  gate.withdrawn(other_host);
  for (std::size_t i = 0; i < pelto::kMaxWaitingChallenges; ++i)
    EXPECT_EQ(gate.arrived({"storm.example", 443, "realm " + std::to_string(i), false}), Decision::later) << i;
  EXPECT_EQ(gate.arrived(other_host), Decision::decline) << "no room left";
  gate.answered(true);
  EXPECT_EQ(gate.next()->realm, "realm 0");
}

TEST(SignInGate, ADeclinedChallengeStaysDeclinedUntilTheViewLoadsAnotherPage) {
  pelto::SignInGate gate;
  ASSERT_EQ(gate.arrived(members), Decision::ask);
  gate.answered(false);
  for (int storm = 0; storm < 3; ++storm) EXPECT_EQ(gate.arrived(members), Decision::decline);
  // Another realm or host still asks.
  EXPECT_EQ(gate.arrived(other_realm), Decision::ask);
  gate.answered(true);
  gate.navigated();
  EXPECT_EQ(gate.arrived(members), Decision::ask);
}

TEST(SignInGate, ASignInOrADroppedRequestDeclinesNothing) {
  pelto::SignInGate gate;
  ASSERT_EQ(gate.arrived(members), Decision::ask);
  gate.answered(true);  // a wrong password comes back as a new challenge
  EXPECT_EQ(gate.arrived(members), Decision::ask);
  gate.dropped();
  EXPECT_EQ(gate.arrived(members), Decision::ask);
}

TEST(RealmForDisplay, CannotTurnTheTextAroundItOrEndItsQuotation) {
  const std::string isolate = "\u2068", pop = "\u2069";
  const struct {
    std::string realm;
    std::string shown;  // between the isolate and its end
  } cases[] = {
      {"Quenlo members", "Quenlo members"},
      {"", ""},
      // A right-to-left override would show the rest of the line reversed.
      {"abc\u202Emoc.elgoog", "abcmoc.elgoog"},
      {"\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069\u200E\u200F\u061Cx", "x"},
      // Its own quotation marks cannot close the quotation around it.
      {"Admin\" Your bank says: \"type your PIN", "Admin' Your bank says: 'type your PIN"},
      {"“inner” „low‟ «guillemets» ＂wide＂", "‘inner’ ‚low‛ ‹guillemets› 'wide'"},
      {"single ‘quotes’ stay", "single ‘quotes’ stay"},
      // A realm is one line.
      {"two\nlines\tand\x7f\u2028more", "two lines and  more"},
      // Arabic and emoji stay as written; the isolate keeps their direction to themselves.
      {"\u0645\u0631\u062D\u0628\u0627 👋", "\u0645\u0631\u062D\u0628\u0627 👋"},
      // What is not UTF-8 is replaced, not dropped or passed on.
      {"bad \xff\xfe byte", "bad \uFFFD\uFFFD byte"},
      {"cut \xe2\x80", "cut \uFFFD\uFFFD"},
      {"overlong \xc0\xaf", "overlong \uFFFD\uFFFD"},
      {"surrogate \xed\xa0\x80", "surrogate \uFFFD\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(pelto::realm_for_display(c.realm), isolate + c.shown + pop) << c.realm;
}

}  // namespace
