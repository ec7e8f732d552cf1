#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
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

// At most this many other challenges wait their turn while one is asked; a page asking for more
// at once gets no sign-in for them.
inline constexpr std::size_t kMaxWaitingChallenges = 8;

// Decides which of a view's sign-in challenges reach the user, so that a page cannot bury the user
// in questions: one question at a time, the others waiting their turn in the order they came, and a
// challenge the user declined is not asked again until the view loads another page.
class SignInGate {
 public:
  enum class Decision {
    ask,      // ask the user now
    wait,     // the question open now asks the same: answer this one as the user answers it
    later,    // another is asked now: ask this one when its turn comes (see next())
    decline,  // go on without signing in, asking nothing
  };

  Decision arrived(const SignInChallenge& challenge);
  // The user answered the open question.
  void answered(bool signed_in);
  // The question went without an answer (the engine gave up on the request): it is not a refusal.
  void dropped();
  // With no question open, the challenge waiting longest, which is asked now.
  std::optional<SignInChallenge> next();
  // Every request of a waiting challenge went away: it is not asked.
  void withdrawn(const SignInChallenge& challenge);
  // The view began loading a page of its own: what the user declined may be asked again.
  void navigated();

 private:
  std::optional<SignInChallenge> open_;
  std::vector<SignInChallenge> later_;
  std::vector<SignInChallenge> declined_;
};

// A realm as the sign-in question quotes it, between quotation marks of the user's language: it
// cannot turn the text around it (its bidirectional controls are dropped, and it is isolated, so
// that a right-to-left realm reads as written without reordering the sentence), cannot end the
// quotation (its double quotation marks become single ones) and cannot break the line (control
// characters become spaces). Bytes that are not UTF-8 become U+FFFD.
std::string realm_for_display(std::string_view realm);

}  // namespace pelto
