/*
 * Checks whether the gate answers a sign-in challenge with ask, wait or decline. A fresh gate in
 * each test takes challenges in order, and answered or dropped ends the open dialog. What the user
 * declined is remembered until navigated is called.
 */
#include "core/view/sign_in_prompt.hpp"

#include <gtest/gtest.h>

namespace {

using pelto::SignInChallenge;
using Decision = pelto::SignInGate::Decision;

const SignInChallenge members{"quenlo.example", 443, "Members", false};
const SignInChallenge other_realm{"quenlo.example", 443, "Staff", false};
const SignInChallenge proxy{"quenlo.example", 443, "Members", true};

TEST(SignInGate, OneDialogAtATime) {
  pelto::SignInGate gate;
  EXPECT_EQ(gate.arrived(members), Decision::ask);
  // The same challenge waits for the open dialog, while one that differs only in realm or in the
  // last flag is declined at once.
  EXPECT_EQ(gate.arrived(members), Decision::wait);
  EXPECT_EQ(gate.arrived(other_realm), Decision::decline);
  EXPECT_EQ(gate.arrived(proxy), Decision::decline);
  gate.answered(true);
  // A decline given only because another dialog was open is not remembered, so this realm now
  // asks.
  EXPECT_EQ(gate.arrived(other_realm), Decision::ask);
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

}  // namespace
