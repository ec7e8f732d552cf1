/*
 * Plays scripted event lists against a window placement and compares the step it answers after
 * each event with the step the script expects. `deliver` turns one event into one call, `run` goes
 * through a case in order, and the tests hold the tables. The placement remembers earlier events,
 * so the order within a case is part of what is checked, while every case starts with a new
 * placement. No window is opened: sizes are plain numbers.
 */
#include "core/window_placement.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pelto::WindowPlacement;
using Placer = WindowPlacement::Placer;
using Step = WindowPlacement::Step;
using Kind = Step::Kind;

// One thing that happens to a window, and the step the placement must answer with.
struct Event {
  enum Type {
    created,
    placed,
    fullscreen_on,
    fullscreen_off,
    size_hidden,  // a size given before the window shows
    size_shown,   // a size given while it shows
    settled,      // geometry settled, shown and not maximized
    settled_max,  // geometry settled, shown and maximized
    settled_hidden,
    maximized,
    unmaximized,
    picture,  // the picture after a maximize: `width` wide, still maximized, on a 1920 wide work area
    picture_unmaximized,
  } type;
  // The expected step stands before the sizes, so an event with a width must spell out its step
  // even when that is `none`.
  Step step{};
  // Read for the size and picture events only; `height` only for the size events.
  int width = 0;
  int height = 0;
};

// Calls whose result is not used here answer with an empty step, so their events must expect
// `none`.
Step deliver(WindowPlacement& placement, const Event& e) {
  switch (e.type) {
    case Event::created:
      return placement.created();
    case Event::placed:
      return placement.placed();
    case Event::fullscreen_on:
      return placement.fullscreen_asked(true);
    case Event::fullscreen_off:
      return placement.fullscreen_asked(false);
    case Event::size_hidden:
      placement.size_given(e.width, e.height, false);
      return {};
    case Event::size_shown:
      placement.size_given(e.width, e.height, true);
      return {};
    case Event::settled:
      placement.geometry_settled(true, false);
      return {};
    case Event::settled_max:
      placement.geometry_settled(true, true);
      return {};
    case Event::settled_hidden:
      placement.geometry_settled(false, false);
      return {};
    case Event::maximized:
      return placement.maximized_changed(true);
    case Event::unmaximized:
      return placement.maximized_changed(false);
    // The last argument is the work area's width: a picture 1800 wide is 120 short of it, one 1920
    // wide fills it.
    case Event::picture:
      return placement.next_picture_drawn(true, e.width, 1920);
    case Event::picture_unmaximized:
      return placement.next_picture_drawn(false, e.width, 1920);
  }
  // Reached only if `type` holds none of the listed values. With no `default` above, compilers can
  // warn when a new event type is not handled.
  return {};
}

struct Case {
  const char* name;
  Placer placer;
  std::vector<Event> events;
};

// Equal to the empty step `deliver` returns for calls without an answer.
const Step none{};
const Step wait_for_placement{Kind::wait_for_placement};
const Step enter{Kind::enter_fullscreen};
const Step leave{Kind::leave_fullscreen};
const Step next_picture{Kind::wait_for_next_picture};
const Step maximize_again{Kind::maximize_again};
Step resize(int width, int height) { return {Kind::resize, width, height}; }

// Gives the kind as its number, then the size, so a resize to 412 by 628 ends in "412x628".
std::string describe(const Step& step) {
  return std::to_string(static_cast<int>(step.kind)) + " " + std::to_string(step.width) + "x" +
         std::to_string(step.height);
}

void run(const Case& c) {
  SCOPED_TRACE(c.name);
  WindowPlacement placement(c.placer);
  for (std::size_t i = 0; i < c.events.size(); ++i) {
    // The trace lasts for one pass of the loop, so a failure names its own event, counted from 0.
    SCOPED_TRACE("event " + std::to_string(i));
    const Step got = deliver(placement, c.events[i]);
    // A mismatch doesn't stop the case. Later events still run on the same placement, so read the
    // first failure first.
    EXPECT_EQ(got, c.events[i].step) << describe(got);
  }
}

// The same events get other answers under the compositor: there the full screen request would
// wait, the 412 by 628 would be given back, and the 1800 wide picture would bring a second
// maximize.
TEST(WindowPlacement, TheWindowManagerPlacesAtOnceAndNeedsNoSecondStep) {
  const Case cases[] = {
      {"full screen before the first showing is carried out at once",
       Placer::window_manager,
       {{Event::created, none}, {Event::fullscreen_on, enter}, {Event::fullscreen_off, leave}}},
      {"maximized from the first showing: the window manager gives the size back",
       Placer::window_manager,
       {{Event::created, none},
        {Event::size_hidden, none, 412, 628},
        {Event::maximized, none},
        {Event::settled_max, none},
        {Event::unmaximized, none}}},
      {"a maximize that stops short is left to the window manager",
       Placer::window_manager,
       {{Event::maximized, none}, {Event::picture, none, 1800}}},
  };
  for (const auto& c : cases) run(c);
}

// A request made early is held as a state, not counted: two requests give one `enter`, a
// withdrawal clears it, and a second `placed` finds nothing left. The third case has no `created`,
// so holding a request must not depend on that event.
TEST(WindowPlacement, FullScreenWaitsUntilTheCompositorHasPlacedTheWindow) {
  const Case cases[] = {
      {"asked before the placement, carried out with it",
       Placer::compositor,
       {{Event::created, wait_for_placement},
        {Event::fullscreen_on, none},
        {Event::placed, enter},
        {Event::fullscreen_off, leave},
        {Event::fullscreen_on, enter}}},
      {"asked and taken back before the placement: nothing then",
       Placer::compositor,
       {{Event::created, wait_for_placement},
        {Event::fullscreen_on, none},
        {Event::fullscreen_off, none},
        {Event::placed, none}}},
      {"asked twice before the placement, carried out once",
       Placer::compositor,
       {{Event::fullscreen_on, none},
        {Event::fullscreen_on, none},
        {Event::placed, enter},
        {Event::placed, none}}},
      {"not asked: the placement needs nothing",
       Placer::compositor,
       {{Event::created, wait_for_placement}, {Event::placed, none}, {Event::fullscreen_on, enter}}},
  };
  for (const auto& c : cases) run(c);
}

// The remembered size is handed out at the first leave and then dropped. Settling while hidden or
// maximized keeps it; settling shown and not maximized discards it.
TEST(WindowPlacement, AWindowMaximizedFromItsFirstShowingGetsItsSizeBackOnce) {
  const Case cases[] = {
      {"the size given before showing comes back when the window leaves maximized",
       Placer::compositor,
       {{Event::size_hidden, none, 412, 628},
        {Event::settled_hidden, none},
        {Event::maximized, next_picture},
        {Event::settled_max, none},
        {Event::picture, none, 1920},
        {Event::unmaximized, resize(412, 628)},
        {Event::maximized, next_picture},
        {Event::picture, none, 1920},
        {Event::unmaximized, none}}},
      {"the last size given before showing is the one",
       Placer::compositor,
       {{Event::size_hidden, none, 800, 600},
        {Event::size_hidden, none, 412, 628},
        {Event::maximized, next_picture},
        {Event::unmaximized, resize(412, 628)}}},
      {"shown at a size of its own first: the compositor returns to that one",
       Placer::compositor,
       {{Event::size_hidden, none, 412, 628},
        {Event::settled, none},
        {Event::maximized, next_picture},
        {Event::unmaximized, none}}},
      {"a size given while shown is the compositor's to keep",
       Placer::compositor,
       {{Event::size_shown, none, 412, 628}, {Event::maximized, next_picture}, {Event::unmaximized, none}}},
  };
  for (const auto& c : cases) run(c);
}

// After `maximize_again` the next leave and maximize are taken as its own doing and answered with
// `none`. Without that, a window that always stops at 1800 would be maximized over and over. The
// maximize after that pair is checked afresh.
TEST(WindowPlacement, AMaximizeShortOfTheWorkAreaIsDoneOnceMore) {
  // A picture counts only while one is awaited, and only if the window is still maximized: 412
  // wide after leaving asks for nothing, though it is short of 1920.
  const Case cases[] = {
      {"short of the edges after the next picture: maximized again, and that maximize is not checked",
       Placer::compositor,
       {{Event::maximized, next_picture},
        {Event::picture, maximize_again, 1800},
        {Event::unmaximized, none},
        {Event::maximized, none},
        {Event::unmaximized, none},
        {Event::maximized, next_picture},
        {Event::picture, none, 1920}}},
      {"filling the work area: nothing more",
       Placer::compositor,
       {{Event::maximized, next_picture}, {Event::picture, none, 1920}, {Event::picture, none, 1800}}},
      {"left maximized before the picture: nothing more",
       Placer::compositor,
       {{Event::maximized, next_picture},
        {Event::unmaximized, none},
        {Event::picture_unmaximized, none, 412}}},
      {"maximized again while the picture is awaited: the same picture answers both",
       Placer::compositor,
       {{Event::maximized, next_picture},
        {Event::unmaximized, none},
        {Event::maximized, none},
        {Event::picture, maximize_again, 1800},
        {Event::picture, none, 1800}}},
      {"a size to give back goes with the leave of the second maximize, not later",
       Placer::compositor,
       {{Event::size_hidden, none, 412, 628},
        {Event::maximized, next_picture},
        {Event::picture, maximize_again, 1800},
        {Event::unmaximized, resize(412, 628)},
        {Event::maximized, none},
        {Event::unmaximized, none}}},
  };
  for (const auto& c : cases) run(c);
}

}  // namespace
