/*
 * Gathers page scripts for one window and then creates it. The constructor refuses a label already
 * in use, and build() puts the scripts in order and passes the new window to the application,
 * which takes ownership of it.
 */
#include "gtk/window_builder.hpp"

#include <memory>

#include "core/error.hpp"
#include "core/url_origin.hpp"
#include "gtk/application.hpp"
#include "gtk/window.hpp"
#include "pelto_gtk_embedded.hpp"

namespace pelto {

WindowBuilder::WindowBuilder(App& app, WindowDescription description)
    : app_(app), description_(std::move(description)) {
  if (app_.window(description_.label)) throw Error("a window labelled `" + description_.label + "` already exists");
  if (description_.parent) throw Error("no window `" + *description_.parent + "` to be the parent");
}

WindowBuilder& WindowBuilder::initialization_script(std::string script) {
  scripts_.push_back(std::move(script));
  return *this;
}

Window& WindowBuilder::build() {
  // The bridge comes first so that every other script can call it.
  std::vector<std::string> scripts{std::string(scripts::bridge())};
  for (auto script : app_.service_scripts()) scripts.emplace_back(script);
  // Moves the strings out of the builder, so its scripts serve one build only. They come last and
  // can rely on the bridge and the service scripts.
  for (auto& script : scripts_) scripts.push_back(std::move(script));
  if (app_.windows().empty()) app_.set_site_origin(url_origin(description_.url));
  return app_.adopt_window(std::make_unique<Window>(app_.window_host(), description_, std::move(scripts)));
}

}  // namespace pelto
