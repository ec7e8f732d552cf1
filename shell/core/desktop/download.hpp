#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What becomes of a download: whether a response is saved at all, whether what arrived is whole,
// and the words its row on the shelf ends with.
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

// Whether the body ended before the length the server announced: the connection was cut.
// `announced` is 0 when no length was announced. The announced length counts the bytes as sent;
// when the body was `encoded` (Content-Encoding) the bytes received are counted decoded, so such a
// body is taken as it came.
bool cut_short(std::uint64_t announced, std::uint64_t received, bool encoded);

// How a download ended.
enum class DownloadEnd {
  saved,        // in the folder under its final name
  cancelled,    // the user stopped it
  failed,       // the engine gave up on it, with a reason
  cut_short,    // complete by the engine's count, but shorter than the server announced
  not_saved,    // complete, but it could not be moved to a final name
  not_written,  // the folder could not take it: nothing was downloaded, with a reason
};

// Whether the end is told on the desktop too: a download saved while the window was not in front
// of the user. The others are seen on the shelf when the user comes back.
bool announces_download_end(DownloadEnd end, bool window_focused);

// What the download's row reads once it ended. `name` is the final file name when saved and the
// safe name otherwise; `reason` is read for `failed` (the engine's message) and `not_written` (what
// is wrong with the folder) only.
std::string download_end_text(DownloadEnd end, std::string_view name, std::string_view reason = {});

}  // namespace pelto
