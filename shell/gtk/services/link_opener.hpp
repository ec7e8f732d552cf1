#pragma once

#include <string>
#include <string_view>

#include "core/services/link_opener.hpp"
#include "gtk/service.hpp"

namespace pelto {

// Hands web, mail and telephone links to the system's default handler: a page script that turns
// some link clicks into calls, and the commands that open a URL or reveal a file in its folder.
class LinkOpener : public Service {
 public:
  std::string_view name() const override { return kLinkOpenerName; }
  void initialize(App& app) override;
  std::string_view page_script() const override;
};

}  // namespace pelto
