/*
 * Maps a key press or mouse button to a browser action and leaves carrying it out to the caller;
 * it keeps no state. The modifiers are first sorted into five exact combinations, of which at most
 * one is true, and each key then picks from these. A combination outside the five, such as
 * Ctrl+Alt, therefore gives no action for any key.
 */
#include "core/view/browser_keys.hpp"

namespace pelto {
namespace {

// Only A to Z are folded, so 'R' (82) becomes 'r' (114); the keysym constants lie far above that
// range and pass unchanged.
std::uint32_t lower(std::uint32_t keyval) {
  return keyval >= 'A' && keyval <= 'Z' ? keyval + ('a' - 'A') : keyval;
}

}  // namespace

BrowserAction action_for_key(const KeyPress& key) {
  const bool plain = !key.ctrl && !key.shift && !key.alt;
  const bool shift_only = !key.ctrl && key.shift && !key.alt;
  const bool ctrl_only = key.ctrl && !key.shift && !key.alt;
  const bool ctrl_shift = key.ctrl && key.shift && !key.alt;
  const bool alt_only = !key.ctrl && !key.shift && key.alt;

  // Shift or Caps Lock can deliver a capital, so folding lets one label serve both cases, and the
  // shift flag alone tells Ctrl+R from Ctrl+Shift+R.
  switch (lower(key.keyval)) {
    case keysym::F5:
    case keysym::Reload:
      if (plain) return BrowserAction::reload;
      // Either modifier alone will do, but both together match neither test and fall to none.
      if (shift_only || ctrl_only) return BrowserAction::reload_bypassing_cache;
      return BrowserAction::none;
    case 'r':
      if (ctrl_only) return BrowserAction::reload;
      if (ctrl_shift) return BrowserAction::reload_bypassing_cache;
      return BrowserAction::none;
    case keysym::Left:
      return alt_only ? BrowserAction::go_back : BrowserAction::none;
    case keysym::Right:
      return alt_only ? BrowserAction::go_forward : BrowserAction::none;
    // The dedicated key takes no modifier, while the arrow for the same action needs Alt.
    case keysym::Back:
      return plain ? BrowserAction::go_back : BrowserAction::none;
    case keysym::Forward:
      return plain ? BrowserAction::go_forward : BrowserAction::none;
    case 'f':
      return ctrl_only ? BrowserAction::find : BrowserAction::none;
    case 'g':
      if (ctrl_only) return BrowserAction::find_next;
      if (ctrl_shift) return BrowserAction::find_previous;
      return BrowserAction::none;
    case keysym::F3:
      if (plain) return BrowserAction::find_next;
      if (shift_only) return BrowserAction::find_previous;
      return BrowserAction::none;
    case 'p':
      return ctrl_only ? BrowserAction::print : BrowserAction::none;
    case keysym::F6:
      if (plain) return BrowserAction::next_pane;
      if (shift_only) return BrowserAction::previous_pane;
      return BrowserAction::none;
    case keysym::F11:
      return plain ? BrowserAction::toggle_fullscreen : BrowserAction::none;
    case 'w':
      return ctrl_only ? BrowserAction::close_window : BrowserAction::none;
    case 'q':
      return ctrl_only ? BrowserAction::quit : BrowserAction::none;
    default:
      return BrowserAction::none;
  }
}

BrowserAction action_for_button(unsigned button) {
  if (button == 8) return BrowserAction::go_back;
  if (button == 9) return BrowserAction::go_forward;
  return BrowserAction::none;
}

}  // namespace pelto
