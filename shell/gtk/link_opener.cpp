#include "gtk/link_opener.hpp"

#include "pelto_gtk_embedded.hpp"

namespace pelto {

void LinkOpener::initialize(App& app) { (void)app; }

std::string_view LinkOpener::page_script() const { return scripts::link_opener(); }

}  // namespace pelto
