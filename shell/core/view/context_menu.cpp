/*
 * Answers yes-or-no questions for a context menu from the item's kind or the address's scheme and
 * origin, keeping no state between calls.
 */
#include "core/view/context_menu.hpp"

#include "core/url_origin.hpp"

namespace pelto {

bool keeps_menu_item(EngineMenuItem item) {
  switch (item) {
    case EngineMenuItem::open_link_in_new_window:
    case EngineMenuItem::download_link:
    case EngineMenuItem::open_image_in_new_window:
    case EngineMenuItem::download_image:
    case EngineMenuItem::open_frame_in_new_window:
    case EngineMenuItem::open_video_in_new_window:
    case EngineMenuItem::open_audio_in_new_window:
    case EngineMenuItem::download_video:
    case EngineMenuItem::download_audio:
    case EngineMenuItem::inspect_element:
      return false;
    case EngineMenuItem::open_link:
    case EngineMenuItem::other:
      return true;
  }
  // Reached only by a value that matches no enumerator; it is kept, as `other` is.
  return true;
}

bool offers_save_as(std::string_view address) {
  const std::string scheme = url_scheme(address);
  return scheme == "http" || scheme == "https" || scheme == "data" || scheme == "blob";
}

bool offers_open_in_browser(std::string_view link, std::string_view page) {
  const std::string origin = url_origin(link);
  if (!origin.starts_with("http://") && !origin.starts_with("https://")) return false;
  return origin != url_origin(page);
}

}  // namespace pelto
