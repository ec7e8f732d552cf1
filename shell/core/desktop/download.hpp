#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// One download's life: the name it gets in the Downloads folder, whether what arrived is whole,
// and the words its row on the shelf ends with.
namespace pelto {

// The longest file name the Downloads folder gets, in bytes; most file systems allow 255, and
// room is left for " (999)" and the partial file's suffix.
inline constexpr std::size_t kMaxDownloadNameBytes = 200;
// What a download is called while it is still arriving.
inline constexpr std::string_view kPartialSuffix = ".part";

// A file name that is safe to create in the Downloads folder, from the name the server or the
// page suggested (either may be hostile): only the last path component, no control characters or
// ill-formed UTF-8, no leading dots or spaces (no hidden files, no "." or ".."), no trailing dots
// or spaces, at most kMaxDownloadNameBytes bytes with the extension kept. "download" when
// nothing is left.
std::string safe_download_name(std::string_view suggested);

// The `attempt`th name to try for `name` when earlier ones exist: "name.ext", then "name (1).ext",
// "name (2).ext", ... A leading-dot-free `name` from safe_download_name is expected.
std::string numbered_download_name(std::string_view name, unsigned attempt);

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

// What the download's row reads once it ended. `name` is the final file name when saved and the
// safe name otherwise; `reason` is read for `failed` (the engine's message) and `not_written` (what
// is wrong with the folder) only.
std::string download_end_text(DownloadEnd end, std::string_view name, std::string_view reason = {});

}  // namespace pelto
