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

}  // namespace pelto
