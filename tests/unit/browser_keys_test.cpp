/*
 * Pins down which key presses and mouse buttons act as browser commands. Each table row gives a
 * KeyPress and the action that action_for_key must return; a press that belongs to the page, or
 * that has one modifier too many, must give none. The button test does the same for
 * action_for_button.
 */
#include "core/view/browser_keys.hpp"

#include <gtest/gtest.h>

namespace pelto {
namespace {

struct KeyCase {
  const char* name;
  // The flags after the key are Ctrl, Shift and Alt, in that order; those left out are false. So
  // {keysym::Left, false, false, true} is Alt+Left.
  KeyPress key;
  BrowserAction action;
};

TEST(BrowserKeys, MapsOnlyTheBrowserKeysWithExactlyTheirModifiers) {
  using A = BrowserAction;
  // Letters come in the case the keyboard gives them: Shift or Caps Lock turns 'r' into 'R'. {'R',
  // true} therefore still reloads, and it is the Shift flag, not the capital, that makes the
  // reload bypass the cache.
  const KeyCase cases[] = {
      {"F5", {keysym::F5}, A::reload},
      {"Reload key", {keysym::Reload}, A::reload},
      {"Ctrl+R", {'r', true}, A::reload},
      {"Ctrl+R with Caps Lock", {'R', true}, A::reload},
      {"Ctrl+Shift+R", {'R', true, true}, A::reload_bypassing_cache},
      {"Shift+F5", {keysym::F5, false, true}, A::reload_bypassing_cache},
      {"Ctrl+F5", {keysym::F5, true}, A::reload_bypassing_cache},
      {"R alone is typing", {'r'}, A::none},
      {"Alt+R", {'r', false, false, true}, A::none},
      {"Alt+Left", {keysym::Left, false, false, true}, A::go_back},
      {"Alt+Right", {keysym::Right, false, false, true}, A::go_forward},
      {"Left alone moves the caret", {keysym::Left}, A::none},
      {"Ctrl+Left moves by word", {keysym::Left, true}, A::none},
      {"Alt+Shift+Left", {keysym::Left, false, true, true}, A::none},
      {"Back key", {keysym::Back}, A::go_back},
      {"Forward key", {keysym::Forward}, A::go_forward},
      {"Ctrl+F", {'f', true}, A::find},
      {"Ctrl+Shift+F", {'F', true, true}, A::none},
      {"F3", {keysym::F3}, A::find_next},
      {"Shift+F3", {keysym::F3, false, true}, A::find_previous},
      {"F6", {keysym::F6}, A::next_pane},
      {"Shift+F6", {keysym::F6, false, true}, A::previous_pane},
      {"Ctrl+F6", {keysym::F6, true}, A::none},
      {"Ctrl+G", {'g', true}, A::find_next},
      {"Ctrl+Shift+G", {'G', true, true}, A::find_previous},
      {"Ctrl+P", {'p', true}, A::print},
      {"Ctrl+Shift+P", {'P', true, true}, A::none},
      {"F11", {keysym::F11}, A::toggle_fullscreen},
      {"Alt+F11", {keysym::F11, false, false, true}, A::none},
      {"Ctrl+W", {'w', true}, A::close_window},
      {"Ctrl+Shift+W", {'W', true, true}, A::none},
      {"Ctrl+Q", {'q', true}, A::quit},
      {"Ctrl+Alt+Q", {'q', true, false, true}, A::none},
      {"Q alone", {'q'}, A::none},
      {"Ctrl+plus zooms nothing", {'+', true}, A::none},
      {"Ctrl+minus zooms nothing", {'-', true}, A::none},
      {"Ctrl+0 zooms nothing", {'0', true}, A::none},
      {"F12 opens no tools", {0xffc9}, A::none},
      {"Ctrl+Shift+I opens no tools", {'I', true, true}, A::none},
      {"Escape", {keysym::Escape}, A::none},
  };
  for (const auto& c : cases) EXPECT_EQ(action_for_key(c.key), c.action) << c.name;
}

TEST(BrowserKeys, MouseButtonsEightAndNineGoBackAndForward) {
  EXPECT_EQ(action_for_button(8), BrowserAction::go_back);
  EXPECT_EQ(action_for_button(9), BrowserAction::go_forward);
  // The neighbours on both sides, 7 and 10, are included so that a range check that is too wide
  // fails.
  for (unsigned other : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 10u})
    EXPECT_EQ(action_for_button(other), BrowserAction::none);
}

}  // namespace
}  // namespace pelto
