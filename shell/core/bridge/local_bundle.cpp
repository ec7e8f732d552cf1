/*
 * Turns a page address into one decompressed file from the compiled-in bundle.
 * bundle_request_path() reduces the address to a decoded path; resolve_bundle_request() builds
 * candidate names from it, puts each in key form, looks it up and decompresses it, moving on to
 * the next when either step fails. The lookup compares exactly, so bundle keys must already have
 * the form that key_form() produces. Nothing is cached between requests.
 */
#include "core/bridge/local_bundle.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "core/ascii.hpp"
#include "core/bridge/content_type.hpp"
#include "core/utf8.hpp"

namespace pelto {
namespace {

// "scheme://authority/path" -> "/path"; "scheme://authority" -> ""; anything else is a path already.
std::string_view path_after_origin(std::string_view address) {
  const std::size_t separator = address.find("://");
  // A path may contain the separator further on; the text before it then starts with a slash, is
  // no scheme, and the path is returned whole.
  if (separator == std::string_view::npos || !ascii::is_url_scheme(address.substr(0, separator))) return address;
  const std::size_t path_start = address.find('/', separator + 3);
  return path_start == std::string_view::npos ? std::string_view{} : address.substr(path_start);
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%41" becomes 4 * 16 + 1 = 65, the letter A. The output is not scanned again, so "%2541" gives
// "%41", not "A".
std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// Each maximal ill-formed part becomes one U+FFFD, the usual lossy decoding.
std::string replace_invalid_utf8(std::string_view bytes) {
  static constexpr std::string_view replacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const utf8::Step step = utf8::next(bytes, i);
    out.append(step.valid ? bytes.substr(i, step.length) : replacement);
    // Advances by the step's length for bad bytes too, so next() must never report zero or the
    // loop would not end.
    i += step.length;
  }
  return out;
}

// Leading "/", parts joined by "/": "a//b/./c" and "a/b/c" name the same entry.
std::string key_form(std::string_view path) {
  std::string key;
  std::size_t start = 0;
  // An end at path.size() sets start one past it, which ends the loop, also for an empty path. A
  // ".." is kept as an ordinary part, not resolved.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (!part.empty() && part != ".") {
      key.push_back('/');
      key.append(part);
    }
    start = end + 1;
  }
  return key.empty() ? "/" : key;
}

// A linear scan; with duplicate keys the first entry wins. The pointer refers into the bundle
// itself.
const BundleEntry* find_entry(std::span<const BundleEntry> bundle, std::string_view key) {
  for (const BundleEntry& entry : bundle) {
    if (entry.path == key) return &entry;
  }
  return nullptr;
}

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

// The whole stream, or nothing when it is corrupt, truncated or followed by stray bytes.
std::optional<std::string> decompress(std::string_view compressed) {
  const std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;
  std::string out;
  std::array<std::uint8_t, 16384> chunk{};
  std::size_t available_in = compressed.size();
  const auto* next_in = reinterpret_cast<const std::uint8_t*>(compressed.data());
  for (;;) {
    std::size_t available_out = chunk.size();
    std::uint8_t* next_out = chunk.data();
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                                     &available_out, &next_out, nullptr);
    // Output is taken before the result is checked, since the final call can both produce bytes
    // and report success.
    out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - available_out);
    if (result == BROTLI_DECODER_RESULT_SUCCESS) {
      if (available_in != 0) return std::nullopt;
      return out;
    }
    // All the input was handed over at the start, so a request for more means a truncated stream.
    if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) return std::nullopt;
  }
}

}  // namespace

std::string bundle_request_path(std::string_view request) {
  // The query is cut off before decoding, so an encoded question mark ("%3F") stays part of the
  // path.
  std::string_view path = path_after_origin(request.substr(0, request.find_first_of("?#")));
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string decoded = replace_invalid_utf8(percent_decode(path));
  // Only slashes name the root as surely as nothing does; the later fallback would hide the
  // difference, but callers get a path that names a file.
  if (decoded.find_first_not_of('/') == std::string::npos) return "index.html";
  if (decoded.starts_with('/')) decoded.erase(0, 1);
  return decoded;
}

std::optional<BundleResponse> resolve_bundle_request(std::span<const BundleEntry> bundle,
                                                     std::string_view request) {
  const std::string path = bundle_request_path(request);
  const std::array<std::string, 4> candidates{path, path + ".html", path + "/index.html", "index.html"};
  for (const std::string& candidate : candidates) {
    const BundleEntry* entry = find_entry(bundle, key_form(candidate));
    if (entry == nullptr) continue;
    std::optional<std::string> body = decompress(entry->brotli);
    if (!body) continue;
    // Must come before the move below, which takes away the body being sniffed.
    const std::string_view type = content_type_for(path, *body);
    return BundleResponse{std::move(*body), type};
  }
  return std::nullopt;
}

}  // namespace pelto
