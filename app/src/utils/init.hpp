#pragma once

#include <memory>

namespace pelto {
class App;
class Window;
class StateStore;
}  // namespace pelto

namespace quenlo {

// Builds the main window hidden, restores its saved geometry, starts recording geometry changes,
// then shows and focuses it. Every failure is fatal: it throws and the shell ends the program.
void start_main_window(pelto::App& app);

// Applies the saved size, position or full-screen state to the hidden window.
void restore_geometry(pelto::Window& window, const pelto::StateStore& store);

// Records every resize and move of `window` into `store` for the window's whole life.
void record_geometry(pelto::Window& window, std::shared_ptr<pelto::StateStore> store);

}  // namespace quenlo
