#pragma once

#include <string>
#include <string_view>

#include "gtk/service.hpp"

namespace pelto {

// Hands web, mail and telephone links to the system's default handler: a page script that turns
// some link clicks into calls, and the commands that open a URL or reveal a file in its folder.
class LinkOpener : public Service {
 public:
  static constexpr std::string_view kName = "opener";  // its commands' prefix and URL scope's name
  std::string_view name() const override { return kName; }
  void initialize(App& app) override;
  std::string_view page_script() const override;
};

// Hands `url` to the default handler, away from the main thread, when the opener's URL scope
// allows it. Only for a choice the user made in the program's own menus: no page reaches this.
void open_in_default_browser(const App& app, std::string url);

// Opens a file the user chose in the program's own UI with its default program, or shows it
// selected in its folder, away from the main thread.
void open_file_with_default_handler(std::string path);
void show_file_in_folder(std::string path);

}  // namespace pelto
