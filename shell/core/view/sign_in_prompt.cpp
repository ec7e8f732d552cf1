#include "core/view/sign_in_prompt.hpp"

#include <algorithm>

namespace pelto {

SignInGate::Decision SignInGate::arrived(const SignInChallenge& challenge) {
  if (std::ranges::find(declined_, challenge) != declined_.end()) return Decision::decline;
  if (open_) return *open_ == challenge ? Decision::wait : Decision::decline;
  open_ = challenge;
  return Decision::ask;
}

void SignInGate::answered(bool signed_in) {
  if (open_ && !signed_in) declined_.push_back(*open_);
  open_.reset();
}

void SignInGate::dropped() { open_.reset(); }

void SignInGate::navigated() { declined_.clear(); }

}  // namespace pelto
