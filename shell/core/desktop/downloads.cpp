/*
 * Two stateless choices: a response's fate, where showability outranks the status, and whether a
 * finished download also merits a desktop notice.
 */
#include "core/desktop/downloads.hpp"

namespace pelto {

ResponseFate response_fate(unsigned status, bool type_showable, bool main_frame_main_resource) {
  if (type_showable || !main_frame_main_resource) return ResponseFate::engine;
  return status >= 400 ? ResponseFate::failed : ResponseFate::saved;
}

bool announces_download_end(DownloadEnd end, bool window_focused) {
  return end == DownloadEnd::saved && !window_focused;
}

}  // namespace pelto
