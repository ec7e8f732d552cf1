#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pelto {

// One file of the local pages compiled into the program.
struct BundleEntry {
  std::string_view path;    // key: "/"-path with a leading "/", e.g. "/assets/pelto.svg"
  std::string_view brotli;  // the file's bytes, Brotli-compressed
};

struct BundleResponse {
  std::string body;               // the decompressed file, unchanged
  std::string_view content_type;  // static storage
};

// The path a request asks for, before any file is chosen: the address up to its first "?" or "#",
// the path after the origin, one trailing "/" dropped, percent-decoded (bytes that are not UTF-8
// become U+FFFD; a "%" without two hex digits stays as it is), then "index.html" when empty or
// only slashes, else without its leading "/". Never empty.
// `request` is the full address as the web engine hands it ("app://localhost/a.css?x#y"; any
// scheme and host: only the path counts) or the path alone, starting with "/".
std::string bundle_request_path(std::string_view request);

// Answers `request` (as for bundle_request_path) from `bundle`. Tries, in order, the path itself,
// the path + ".html", the path + "/index.html" and "index.html", each under its key form (leading
// "/", empty and "." parts dropped). Entries are decompressed on every call; one that fails to
// decompress counts as missing. The type follows the requested path, not the served file (see
// content_type_for). Nothing is found only when the bundle has no usable "/index.html".
std::optional<BundleResponse> resolve_bundle_request(std::span<const BundleEntry> bundle,
                                                     std::string_view request);

}  // namespace pelto
