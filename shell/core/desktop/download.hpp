#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What becomes of a download: whether a response is saved at all, whether what arrived is whole,
// and the words its row on the shelf ends with.
namespace pelto {

// Whether a response is saved as a download instead of being shown: a page the view cannot show.
// Only the main frame's main resource counts; a part of a page the view cannot show is the page's
// own business, and the page stays.
bool saves_response(bool mime_type_supported, bool main_frame_main_resource);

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
