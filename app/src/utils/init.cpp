/*
 * Brings up the main window and ties its geometry to the state store. The window is built from the
 * linked description, the stored entries are turned into a plan and applied, and a handler then
 * records later changes into the same store. The handler is attached after the restore calls and
 * the window is shown last, once its geometry has been requested.
 */
#include "utils/init.hpp"

#include <string>
#include <variant>
#include <vector>

#include "config/app_config.hpp"
#include "core/state_store.hpp"
#include "core/window_description.hpp"
#include "geometry/window_geometry.hpp"
#include "gtk/services/store_service.hpp"
#include "gtk/window.hpp"
#include "gtk/window_builder.hpp"
#include "quenlo_app_embedded.hpp"

namespace quenlo {

void start_main_window(pelto::App& app) {
  pelto::WindowDescription description = pelto::parse_window_description(window_description_text());
  // Replaces whatever label the parsed text gave.
  description.label = "main";

  pelto::WindowBuilder builder(app, std::move(description));
  builder.initialization_script(std::string(embedded::link_click_hook()));
  pelto::Window& window = builder.build();

  auto store = pelto::StoreService::open(app, "app_data.json");
  restore_geometry(window, *store);
  record_geometry(window, store);

  window.show();
  window.set_focus();
}

void restore_geometry(pelto::Window& window, const pelto::StateStore& store) {
  std::vector<pelto::PhysicalRect> work_areas;
  // If no monitors are reported the list stays empty, and a saved position is then accepted
  // unchecked.
  for (const auto& monitor : window.monitors()) work_areas.push_back(monitor.work_area);
  // The stored entries share one parameter type, so swapping two would still compile and merely
  // make them read as absent.
  const RestorePlan plan = plan_restore(store.get(kWindowFullscreenKey), store.get(kWindowSizeKey),
                                        store.get(kWindowPositionKey), work_areas, store.get(kWindowMaximizedKey),
                                        window.can_be_placed());
  switch (plan.action) {
    case RestorePlan::Action::nothing:
      return;
    case RestorePlan::Action::fullscreen:
      window.set_fullscreen(true);
      return;
    case RestorePlan::Action::size_then_center:
      window.set_size(plan.size);
      window.center();
      break;
    case RestorePlan::Action::size_then_position:
      window.set_size(plan.size);
      window.set_position(plan.position);
      break;
  }
  // Comes after the size is set, so that the restored size is the one underneath; full screen has
  // already returned.
  if (plan.maximize) window.maximize();
}

void record_geometry(pelto::Window& window, std::shared_ptr<pelto::StateStore> store) {
  // The handler shares ownership of the store but holds the window by reference, so the window
  // must outlive it.
  window.on_event([&window, store = std::move(store)](const pelto::WindowEvent& event) {
    // A video's or element's full screen is the page's: the window keeps the state from before.
    if (window.page_holds_fullscreen()) return;
    // Full-screen and maximized states are read from the window as the event is handled;
    // record_resize needs the latter to keep a maximized size out of the store.
    if (const auto* resized = std::get_if<pelto::window_event::Resized>(&event))
      record_resize(*store, resized->size, window.is_fullscreen(), window.is_maximized());
    else if (const auto* maximized = std::get_if<pelto::window_event::Maximized>(&event))
      record_maximized(*store, maximized->maximized);
    // A Wayland client is never told where its window is: a position the file holds stays there,
    // for an X11 session.
    else if (const auto* moved = std::get_if<pelto::window_event::Moved>(&event); moved && window.can_be_placed())
      record_move(*store, moved->position);
  });
}

}  // namespace quenlo
