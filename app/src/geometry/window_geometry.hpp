#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string_view>

#include "core/geometry.hpp"

namespace pelto {
class StateStore;
}  // namespace pelto

// How the program keeps the main window's geometry: what a resize or move records in the window
// state store, and how the next start reads it back.
namespace quenlo {

using pelto::PhysicalPosition;
using pelto::PhysicalRect;
using pelto::PhysicalSize;

// Store keys of the main window's geometry. Sizes and positions in them are physical pixels.
inline constexpr std::string_view kWindowSizeKey = "window_size";              // {"height": H, "width": W}
inline constexpr std::string_view kWindowFullscreenKey = "window_fullscreen";  // {"fullscreen": b}
inline constexpr std::string_view kWindowPositionKey = "window_position";      // {"x": X, "y": Y}
// Written beside those three once the window has been maximized, and only then.
inline constexpr std::string_view kWindowMaximizedKey = "window_maximized";    // {"maximized": b}

struct RestorePlan {
  enum class Action {
    nothing,             // keep the size and placement the window description gives
    fullscreen,          // set full screen, nothing else
    size_then_center,    // set `size`, then center
    size_then_position,  // set `size`, then move to `position`
  };
  Action action = Action::nothing;
  PhysicalSize size;
  PhysicalPosition position;
  bool maximize = false;  // then maximize, over `size`
  friend bool operator==(const RestorePlan&, const RestorePlan&) = default;
};

inline constexpr double kDefaultRestoreWidth = 800;
inline constexpr double kDefaultRestoreHeight = 600;

// Decides the start-up restore from the three stored entries (nullopt when the key is absent).
// Only "window_fullscreen" opens the restore; a size and a position alone restore nothing.
// Position (0, 0), compared before rounding, means "center".
//
// Entries of another shape than the event handler writes (not an object, a missing member,
// a member of the wrong kind, null) count as absent, as a whole:
//   - "window_fullscreen" without a boolean "fullscreen" -> nothing is restored;
//   - "window_size" without numeric "width" and "height" -> 800 x 600;
//   - "window_position" without numeric "x" and "y" -> (0, 0), so the window is centered.
// Other members inside the objects are ignored.
//
// A position whose title bar would lie on none of `work_areas` (a monitor that is gone) centers
// the window instead; with no work areas known the position stands.
//
// "window_maximized" with a true "maximized" maximizes the window over the restored size (unless it
// is restored full screen); any other shape counts as not maximized. Where the windowing system
// places windows itself (Wayland: `places_windows` false), no position is applied: the window is
// centred, which there means placed by the compositor.
RestorePlan plan_restore(const std::optional<nlohmann::json>& fullscreen_entry,
                         const std::optional<nlohmann::json>& size_entry,
                         const std::optional<nlohmann::json>& position_entry,
                         std::span<const PhysicalRect> work_areas = {},
                         const std::optional<nlohmann::json>& maximized_entry = std::nullopt,
                         bool places_windows = true);

// The strip at the top of a window that holds its title bar.
inline constexpr std::int64_t kTitleBarHeight = 32;
// How much of that strip must lie on one work area for the user to grab it.
inline constexpr std::int64_t kTitleBarGripWidth = 32;  // or the whole window width if narrower
inline constexpr std::int64_t kTitleBarGripHeight = 8;

// Whether a window placed with its outer top-left at `top_left` and `window_width` wide keeps
// enough of its title bar on one of the current work areas to be dragged back. A position
// saved on a monitor that is gone fails this. With no work areas known there is nothing to judge
// against and the answer is true.
bool title_bar_reachable(PhysicalPosition top_left, std::uint32_t window_width,
                         std::span<const PhysicalRect> work_areas);

// What a resize records: {"height": H, "width": W} as unsigned integers, or nullopt when
// either dimension is 0 (a minimized or not yet mapped window) or the window is maximized: the
// recorded size stays the one to come back to when it is unmaximized, also after a restart.
std::optional<nlohmann::json> window_size_entry(PhysicalSize size, bool maximized = false);
// What a resize records about full screen, in every case: {"fullscreen": b}.
nlohmann::json window_fullscreen_entry(bool fullscreen);
// What a move records: {"x": X, "y": Y}, only when both are at least 1. Positions at or left of
// or above the origin are left out on purpose: (0, 0) reads back as "center".
std::optional<nlohmann::json> window_position_entry(PhysicalPosition position);
// What a change of maximized records: {"maximized": b}.
nlohmann::json window_maximized_entry(bool maximized);

// What one resize records: the size (unless a dimension is 0 or the window is maximized) and, in
// every case, the full-screen state.
void record_resize(pelto::StateStore& store, PhysicalSize size, bool fullscreen, bool maximized);
// What one move records: the position, when both coordinates are at least 1.
void record_move(pelto::StateStore& store, PhysicalPosition position);
// What maximizing or unmaximizing records.
void record_maximized(pelto::StateStore& store, bool maximized);

}  // namespace quenlo
