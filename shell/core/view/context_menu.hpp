#pragma once

#include <string_view>

namespace pelto {

// The engine's own context-menu items this program has a view on; every other one is `other`.
enum class EngineMenuItem {
  open_link,
  open_link_in_new_window,
  download_link,
  open_image_in_new_window,
  download_image,
  open_frame_in_new_window,
  open_video_in_new_window,
  open_audio_in_new_window,
  download_video,
  download_audio,
  inspect_element,
  other,
};

// Whether the menu keeps an item of the engine's. Items that would open a second window (the
// program has one), download without asking where (the program's own "Save … As" items ask) or
// open developer tools (the program shows none) go; copying, editing, navigation, spelling and
// media controls stay.
bool keeps_menu_item(EngineMenuItem item);

// Whether the menu offers to save what `address` (a link's, or a picture's) names to a file of the
// user's choosing: what the site serves (http, https) and what its page made (data:, blob:);
// not a mail or phone address, a script, or a file already on this computer.
bool offers_save_as(std::string_view address);

// Whether the menu on `link`, in the page at `page`, offers to open it in the default browser:
// only a web link (http or https) to another origin than the page's own.
bool offers_open_in_browser(std::string_view link, std::string_view page);

}  // namespace pelto
