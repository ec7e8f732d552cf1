#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pelto {

// What asks the user to sign in: a host (or proxy) and the realm it names.
struct SignInChallenge {
  std::string host;
  unsigned port = 0;
  std::string realm;
  bool proxy = false;

  friend bool operator==(const SignInChallenge&, const SignInChallenge&) = default;
};

// Decides which of a view's sign-in challenges reach the user, so that a page cannot bury the user
// in dialogs: one dialog at a time, and a challenge the user declined is not asked again until the
// view loads another page.
class SignInGate {
 public:
  enum class Decision {
    ask,      // show the dialog
    wait,     // the dialog open now asks the same: answer this one as the user answers it
    decline,  // go on without signing in, no dialog
  };

  Decision arrived(const SignInChallenge& challenge);
  // The user answered the open dialog.
  void answered(bool signed_in);
  // The dialog went without an answer (the engine gave up on the request): it is not a refusal.
  void dropped();
  // The view began loading a page of its own: what the user declined may be asked again.
  void navigated();

 private:
  std::optional<SignInChallenge> open_;
  std::vector<SignInChallenge> declined_;
};

}  // namespace pelto
