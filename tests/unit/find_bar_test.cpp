/*
 * Steps a find position through its matches. Positions count from 1, 0 means there is no current
 * match, and a new count of 3 puts the position on the first match.
 */
#include "core/view/find_bar.hpp"

#include <gtest/gtest.h>

namespace pelto {
namespace {

TEST(FindPosition, StepsThroughTheMatchesWithWrapAround) {
  FindPosition p;
  EXPECT_EQ(p.current(), 0u);
  p.next();
  EXPECT_EQ(p.current(), 0u) << "no search yet";
  p.matches_counted(3);
  EXPECT_EQ(p.current(), 1u);
  p.next();
  p.next();
  EXPECT_EQ(p.current(), 3u);
  p.next();
  EXPECT_EQ(p.current(), 1u) << "wraps forward";
  p.previous();
  EXPECT_EQ(p.current(), 3u) << "wraps backward";
  p.matches_counted(0);
  // Stepping back with no matches stays at 0.
  p.previous();
  EXPECT_EQ(p.current(), 0u);
  EXPECT_EQ(p.count(), 0u);
  p.matches_counted(1);
  p.next();
  EXPECT_EQ(p.current(), 1u);
}

}  // namespace
}  // namespace pelto
