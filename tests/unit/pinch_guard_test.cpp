#include "core/desktop/pinch_guard.hpp"

#include <gtest/gtest.h>

using Kind = pelto::PinchGuard::Kind;

TEST(PinchGuard, TouchpadPinchNeverPasses) {
  pelto::PinchGuard guard;
  EXPECT_FALSE(guard.admit(Kind::touchpad_pinch));
  EXPECT_TRUE(guard.admit(Kind::other));
}

TEST(PinchGuard, OnlyTheFirstFingerOfATouchPasses) {
  pelto::PinchGuard guard;
  EXPECT_TRUE(guard.admit(Kind::touch_begin, 1));
  EXPECT_FALSE(guard.admit(Kind::touch_begin, 2));  // second finger: a pinch would start here
  EXPECT_TRUE(guard.admit(Kind::touch_update, 1));
  EXPECT_FALSE(guard.admit(Kind::touch_update, 2));
  EXPECT_FALSE(guard.admit(Kind::touch_end, 2));
  EXPECT_TRUE(guard.admit(Kind::touch_end, 1));
  // Once the first finger lifts, a new touch starts afresh.
  EXPECT_TRUE(guard.admit(Kind::touch_begin, 3));
  EXPECT_TRUE(guard.admit(Kind::touch_cancel, 3));
  EXPECT_TRUE(guard.admit(Kind::touch_begin, 4));
}
