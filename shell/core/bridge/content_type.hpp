#pragma once

#include <optional>
#include <string_view>

namespace pelto {

// The media type that the leading bytes of `content` announce: common image, audio, video,
// archive and font signatures, PDF, RTF, WebAssembly, HTML (a known tag or "<!--" after optional
// white space, any letter case), XML ("<?xml") and scripts ("#!"). Nothing for anything else,
// plain text included. Deterministic: the same bytes always give the same answer.
std::optional<std::string_view> sniff_content_type(std::string_view content);

// The type to serve `content` as when `requested_path` was asked for. `requested_path` is the
// request's path without its leading "/" (the resolver's form). A ".svg" path is typed by its
// extension alone; otherwise a sniffed type wins; otherwise the extension (the text after the last
// ".", or the whole path without one) decides, and anything unknown is "text/html".
// The returned text has static storage.
std::string_view content_type_for(std::string_view requested_path, std::string_view content);

}  // namespace pelto
