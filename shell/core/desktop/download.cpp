#include "core/desktop/download.hpp"

namespace pelto {
namespace {

// `text` with {name} and {reason} filled in, in one pass: a name is never read for marks. Each
// text is a whole sentence, as a translator gets it.
std::string filled(std::string_view text, std::string_view name, std::string_view reason) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    if (text.substr(at).starts_with("{name}")) {
      out.append(name);
      at += 6;
    } else if (text.substr(at).starts_with("{reason}")) {
      out.append(reason);
      at += 8;
    } else {
      out += text[at++];
    }
  }
  return out;
}

}  // namespace

bool saves_response(bool mime_type_supported, bool main_frame_main_resource) {
  return !mime_type_supported && main_frame_main_resource;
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
      return filled("{name} — cancelled", name, reason);
    case DownloadEnd::failed:
      return reason.empty() ? filled("{name} — failed", name, reason)
                            : filled("{name} — failed: {reason}", name, reason);
    case DownloadEnd::cut_short:
      return filled("{name} — the server ended it early", name, reason);
    case DownloadEnd::not_saved:
      return filled("{name} — could not be saved", name, reason);
    case DownloadEnd::not_written:
      return filled("Could not save {name}: {reason}", name, reason);
  }
  return std::string(name);
}

}  // namespace pelto
