#pragma once

#include "core/desktop/download.hpp"

// What the manager of every view's downloads decides: which answers become downloads, and which
// ends are told on the desktop as well.
namespace pelto {

// What becomes of the answer to a view's request, decided from its headers. Every answer that gets
// here has a type: the engine reads one the server left out or left empty from the body
// (text/plain for an empty body, application/octet-stream for bytes), so a type the view cannot
// show is one the server named or bytes of no known kind. `status` is the HTTP status, 0 for an
// address without one (data:, file:).
enum class ResponseFate {
  // Left to the engine: shown when the view can show it, a site's error page included; saved all
  // the same when the server sends it as an attachment; otherwise a frame's or a part's the view
  // cannot show is not loaded, and the page stays.
  engine,
  // The main frame's answer the view cannot show: saved as a download, and the page stays.
  saved,
  // The same with an error status (400 and up): handed to the downloads as well, where the engine
  // ends it before anything is written, with the server's reason ("Not Found"), which the shelf
  // shows. An error is never saved as the file that was asked for.
  failed,
};
ResponseFate response_fate(unsigned status, bool type_showable, bool main_frame_main_resource);

// Whether the end is told on the desktop too: a download saved while the window was not in front
// of the user. The others are seen on the shelf when the user comes back.
bool announces_download_end(DownloadEnd end, bool window_focused);

}  // namespace pelto
