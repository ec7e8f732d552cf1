#pragma once

namespace pelto {

// The "3 of 12" of a find bar. The engine counts the matches and steps through them with wrap-
// around, but does not say which one it is at: the bar follows along.
class FindPosition {
 public:
  // A new search: the engine goes to the first match.
  void matches_counted(unsigned count);
  void next();
  void previous();
  // 1-based; 0 when there is no match.
  unsigned current() const { return current_; }
  unsigned count() const { return count_; }

 private:
  unsigned current_ = 0;
  unsigned count_ = 0;
};

}  // namespace pelto
