/*
 * Tracks a match position that wraps at both ends.
 */
#include "core/view/find_bar.hpp"

namespace pelto {

void FindPosition::matches_counted(unsigned count) {
  count_ = count;
  current_ = count ? 1 : 0;
}

void FindPosition::next() {
  // At 12 of 12, 12 % 12 + 1 gives 1.
  if (count_) current_ = current_ % count_ + 1;
}

void FindPosition::previous() {
  if (count_) current_ = current_ <= 1 ? count_ : current_ - 1;
}

}  // namespace pelto
