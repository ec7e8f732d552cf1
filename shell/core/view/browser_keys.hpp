#pragma once

#include <cstdint>

namespace pelto {

// What a key or mouse button the page left unhandled asks of the program.
enum class BrowserAction {
  none,
  reload,
  reload_bypassing_cache,
  go_back,
  go_forward,
  find,
  find_next,
  find_previous,
  print,
  toggle_fullscreen,
  close_window,   // the window the key was pressed in
  quit,           // the program
  next_pane,      // the keyboard to the next of the page and the bars around it
  previous_pane,
};

// Key values are X keysyms, which are GDK's key values too.
namespace keysym {
inline constexpr std::uint32_t F3 = 0xffc0;
inline constexpr std::uint32_t F5 = 0xffc2;
inline constexpr std::uint32_t F6 = 0xffc3;
inline constexpr std::uint32_t F11 = 0xffc8;
inline constexpr std::uint32_t Left = 0xff51;
inline constexpr std::uint32_t Right = 0xff53;
inline constexpr std::uint32_t Escape = 0xff1b;
inline constexpr std::uint32_t Return = 0xff0d;
inline constexpr std::uint32_t KP_Enter = 0xff8d;
inline constexpr std::uint32_t Back = 0x1008ff26;     // the keyboard's Back key
inline constexpr std::uint32_t Forward = 0x1008ff27;  // the keyboard's Forward key
inline constexpr std::uint32_t Reload = 0x1008ff73;   // the keyboard's Reload key
}  // namespace keysym

struct KeyPress {
  std::uint32_t keyval = 0;
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
};

// The browser keys: reload, back and forward, find, print, full screen, F6 between the page and
// its bars, and a GNOME program's close-window and quit keys. Letters count in either
// case (Shift or Caps Lock); any modifier beyond those a key names makes it no browser key, so
// zoom and developer-tools keys stay with nobody.
BrowserAction action_for_key(const KeyPress& key);

// The mouse's back (8) and forward (9) buttons.
BrowserAction action_for_button(unsigned button);

}  // namespace pelto
