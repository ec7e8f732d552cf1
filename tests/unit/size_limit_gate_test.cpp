/*
 * Checks when a window's maximum size is lifted for full screen or maximizing and when it comes
 * back. Each case is a list of events that are turned into calls on one gate, and after each event
 * the returned step and the state of the limit are compared. The gate carries its state from event
 * to event, so the order inside a case matters.
 */
#include "core/size_limit_gate.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using pelto::SizeLimitGate;
using Step = SizeLimitGate::Step;

// One thing that happens to a window, and what the gate must answer.
struct Event {
  // Only the state and size events use width and height; requests and the fallback leave them at
  // 0.
  enum Kind { request_on, request_off, state_full, state_normal, maximize, state_max, state_unmax, size, fallback } kind;
  int width = 0;
  int height = 0;
  std::optional<Step> step;  // nothing: a state report that changed nothing
  // Turns true with the report that ends the last of full screen and maximized, even when that
  // report only starts the fallback and apply_limits follows with a later event.
  bool max_in_force;         // after the event
};

struct Case {
  const char* name;
  std::vector<Event> events;
};

// Makes the one gate call an event stands for and returns the answer as an optional, so that all
// kinds are compared with the expected step in the same way.
std::optional<Step> deliver(SizeLimitGate& gate, const Event& e) {
  switch (e.kind) {
    case Event::request_on:
      return gate.request_fullscreen(true);
    case Event::request_off:
      return gate.request_fullscreen(false);
    case Event::state_full:
      return gate.state_changed(true, e.width, e.height);
    case Event::state_normal:
      return gate.state_changed(false, e.width, e.height);
    case Event::maximize:
      return gate.request_maximized(true);
    case Event::state_max:
      return gate.maximized_changed(true, e.width, e.height);
    case Event::state_unmax:
      return gate.maximized_changed(false, e.width, e.height);
    case Event::size:
      return gate.size_reported(e.width, e.height);
    case Event::fallback:
      return gate.fallback_elapsed();
  }
  return std::nullopt;
}

// In the second case, leaving full screen reports 2560x1440, which exceeds 1920x1080, so the gate
// starts the fallback. The same size again gives no step, 412x628 fits and applies the limits, and
// the fallback that elapses afterwards has nothing left to do.
TEST(SizeLimitGate, LiftsTheMaximumForFullScreenAndBringsItBackWithAFittingSize) {
  // Size and state reports may come in either order. If a fitting size is there when full screen
  // ends, the limits are applied at once without a fallback. If none arrives, as with 2000x1200,
  // the fallback applies them anyway. Entering full screen again cancels the wait, so a late
  // fallback gives none.
  const Case cases[] = {
      {"full screen lifts the limit as soon as it is asked for",
       {{Event::request_on, 0, 0, Step::apply_limits, false},
        {Event::size, 2560, 1440, Step::none, false},
        {Event::state_full, 2560, 1440, Step::apply_limits, false}}},
      {"state before size: the limit waits for the restored size",
       {{Event::request_on, 0, 0, Step::apply_limits, false},
        {Event::state_full, 2560, 1440, Step::apply_limits, false},
        {Event::request_off, 0, 0, Step::none, false},
        {Event::state_normal, 2560, 1440, Step::start_fallback, true},
        {Event::size, 2560, 1440, Step::none, true},
        {Event::size, 412, 628, Step::apply_limits, true},
        {Event::fallback, 0, 0, Step::none, true}}},
      {"size before state: the limit returns with the state",
       {{Event::state_full, 2560, 1440, Step::apply_limits, false},
        {Event::size, 412, 628, Step::none, false},
        {Event::state_normal, 412, 628, Step::apply_limits, true},
        {Event::size, 500, 700, Step::none, true}}},
      {"a size that never fits: the fallback brings the limit back",
       {{Event::state_full, 2560, 1440, Step::apply_limits, false},
        {Event::state_normal, 2560, 1440, Step::start_fallback, true},
        {Event::size, 2000, 1200, Step::none, true},
        {Event::fallback, 0, 0, Step::apply_limits, true},
        {Event::size, 2000, 1200, Step::none, true}}},
      {"a repeated state report changes nothing",
       {{Event::state_full, 2560, 1440, Step::apply_limits, false},
        {Event::state_full, 2560, 1440, std::nullopt, false},
        {Event::state_normal, 412, 628, Step::apply_limits, true},
        {Event::state_normal, 412, 628, std::nullopt, true}}},
      {"full screen again while waiting ends the wait",
       {{Event::state_full, 2560, 1440, Step::apply_limits, false},
        {Event::state_normal, 2560, 1440, Step::start_fallback, true},
        {Event::state_full, 2560, 1440, Step::apply_limits, false},
        {Event::fallback, 0, 0, Step::none, false},
        {Event::state_normal, 2560, 1440, Step::start_fallback, true}}},
      {"maximize asked for lifts the limit before the window manager sizes the window",
       {{Event::maximize, 0, 0, Step::apply_limits, false},
        {Event::state_max, 1920, 1048, Step::apply_limits, false},
        {Event::size, 2560, 1408, Step::none, false},
        {Event::state_unmax, 2560, 1408, Step::start_fallback, true},
        {Event::size, 412, 628, Step::apply_limits, true}}},
      {"maximized by the user: the limit goes once the state is reported",
       {{Event::size, 1868, 1028, Step::none, true},
        {Event::state_max, 1868, 1028, Step::apply_limits, false},
        {Event::state_max, 1920, 1048, std::nullopt, false},
        {Event::state_unmax, 412, 628, Step::apply_limits, true}}},
      {"full screen from maximized keeps the limit off until both end",
       {{Event::state_max, 1920, 1048, Step::apply_limits, false},
        {Event::state_full, 1920, 1080, Step::apply_limits, false},
        {Event::state_unmax, 1920, 1080, Step::none, false},
        {Event::state_normal, 412, 628, Step::apply_limits, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SizeLimitGate gate(1920, 1080);
    EXPECT_TRUE(gate.max_size_in_force());
    for (std::size_t i = 0; i < c.events.size(); ++i) {
      // Adds the event's index to the case name in a failure message, since the checks below are
      // shared by all rows.
      SCOPED_TRACE("event " + std::to_string(i));
      // The event has to be delivered before the flag is read, because the flag is expected as it
      // stands after the event. A mismatch does not stop the loop, so later failures in a case may
      // only follow from the first.
      EXPECT_EQ(deliver(gate, c.events[i]), c.events[i].step);
      EXPECT_EQ(gate.max_size_in_force(), c.events[i].max_in_force);
    }
  }
}

// The limits are inclusive and each side counts by itself: 1920x1080 fits, while one pixel more in
// either direction does not. A side without a limit restricts nothing, as the width of 10000
// shows.
TEST(SizeLimitGate, FitsOnlyWithinTheLimitsThatAreSet) {
  EXPECT_TRUE(SizeLimitGate(1920, 1080).fits(1920, 1080));
  EXPECT_FALSE(SizeLimitGate(1920, 1080).fits(1921, 1080));
  EXPECT_FALSE(SizeLimitGate(1920, 1080).fits(1920, 1081));
  EXPECT_TRUE(SizeLimitGate(std::nullopt, 1080).fits(10000, 1080));
  EXPECT_TRUE(SizeLimitGate(std::nullopt, std::nullopt).fits(10000, 10000));
}

}  // namespace
