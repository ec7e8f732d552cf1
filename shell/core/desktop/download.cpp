#include "core/desktop/download.hpp"

#include "core/filled_text.hpp"
#include "core/translation.hpp"

namespace pelto {
ResponseFate response_fate(unsigned status, bool type_showable, bool main_frame_main_resource) {
  if (type_showable || !main_frame_main_resource) return ResponseFate::engine;
  return status >= 400 ? ResponseFate::failed : ResponseFate::saved;
}

bool cut_short(std::uint64_t announced, std::uint64_t received, bool encoded) {
  // Nothing announced (0) is never more than what came.
  return !encoded && received < announced;
}

bool announces_download_end(DownloadEnd end, bool window_focused) {
  return end == DownloadEnd::saved && !window_focused;
}

std::string download_end_text(DownloadEnd end, std::string_view name, std::string_view reason) {
  switch (end) {
    case DownloadEnd::saved:
      return std::string(name);
    case DownloadEnd::cancelled:
      // Translators: a row of the download list; {name} is the file's name.
      return filled_text(_("{name} — cancelled"), {{"name", name}, {"reason", reason}});
    case DownloadEnd::failed:
      // Translators: {reason} is the engine's or the server's own words, such as "Not Found".
      return reason.empty() ? filled_text(_("{name} — failed"), {{"name", name}, {"reason", reason}})
                            : filled_text(_("{name} — failed: {reason}"), {{"name", name}, {"reason", reason}});
    case DownloadEnd::cut_short:
      return filled_text(_("{name} — the server ended it early"), {{"name", name}, {"reason", reason}});
    case DownloadEnd::not_saved:
      return filled_text(_("{name} — could not be saved"), {{"name", name}, {"reason", reason}});
    case DownloadEnd::not_written:
      // Translators: {reason} says why, such as "the disk is full".
      return filled_text(_("Could not save {name}: {reason}"), {{"name", name}, {"reason", reason}});
  }
  return std::string(name);
}

}  // namespace pelto
