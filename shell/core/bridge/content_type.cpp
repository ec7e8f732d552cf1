/*
 * Picks a media type from a body's leading bytes and falls back to the requested path's extension.
 * sniff_content_type() scans the signature table first, then runs the sniffers that need more than
 * one fixed pattern; the first match ends the search, so order settles any overlap.
 * content_type_for() puts a path rule before this and the extension table after it. The types
 * returned are views of string literals, so they stay valid after the content is gone.
 */
#include "core/bridge/content_type.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

#include "core/ascii.hpp"

namespace pelto {
namespace {

using namespace std::string_view_literals;

struct Signature {
  std::size_t offset;
  std::string_view magic;
  std::string_view type;
};

// Fixed byte patterns at fixed offsets. The "sv" literals keep embedded NUL bytes.
constexpr std::array signatures{
    Signature{0, "\x89PNG\r\n\x1A\n"sv, "image/png"sv},
    Signature{0, "\xFF\xD8\xFF"sv, "image/jpeg"sv},
    Signature{0, "GIF87a"sv, "image/gif"sv},
    Signature{0, "GIF89a"sv, "image/gif"sv},
    Signature{0, "\0\0\1\0"sv, "image/vnd.microsoft.icon"sv},
    Signature{0, "II*\0"sv, "image/tiff"sv},
    Signature{0, "MM\0*"sv, "image/tiff"sv},
    Signature{0, "8BPS"sv, "image/vnd.adobe.photoshop"sv},
    Signature{0, "ID3"sv, "audio/mpeg"sv},
    Signature{0, "\xFF\xFB"sv, "audio/mpeg"sv},
    Signature{0, "\xFF\xF3"sv, "audio/mpeg"sv},
    Signature{0, "\xFF\xF2"sv, "audio/mpeg"sv},
    Signature{0, "OggS"sv, "audio/ogg"sv},
    Signature{0, "fLaC"sv, "audio/x-flac"sv},
    Signature{0, "MThd"sv, "audio/midi"sv},
    Signature{0, "PK\3\4"sv, "application/zip"sv},
    Signature{0, "PK\5\6"sv, "application/zip"sv},
    Signature{0, "\x1F\x8B"sv, "application/gzip"sv},
    Signature{0, "BZh"sv, "application/x-bzip2"sv},
    Signature{0, "7z\xBC\xAF\x27\x1C"sv, "application/x-7z-compressed"sv},
    Signature{0, "\xFD\x37zXZ\0"sv, "application/x-xz"sv},
    Signature{0, "\x28\xB5\x2F\xFD"sv, "application/zstd"sv},
    Signature{0, "Rar!\x1A\x07"sv, "application/vnd.rar"sv},
    Signature{257, "ustar"sv, "application/x-tar"sv},
    Signature{0, "\0asm"sv, "application/wasm"sv},
    Signature{0, "wOFF"sv, "font/woff"sv},
    Signature{0, "wOF2"sv, "font/woff2"sv},
    Signature{0, "\0\1\0\0\0"sv, "font/ttf"sv},
    Signature{0, "OTTO"sv, "font/otf"sv},
    Signature{0, "%PDF-"sv, "application/pdf"sv},
    Signature{0, "{\\rtf"sv, "application/rtf"sv},
};

// The size test comes first because substr throws when the offset lies past the end, and short
// content must simply not match. For "ustar" at 257 the content needs at least 262 bytes.
bool has_at(std::string_view content, std::size_t offset, std::string_view magic) {
  return content.size() >= offset + magic.size() && content.substr(offset, magic.size()) == magic;
}

// RIFF containers name their format at offset 8.
std::optional<std::string_view> sniff_riff(std::string_view content) {
  if (!has_at(content, 0, "RIFF")) return std::nullopt;
  if (has_at(content, 8, "WEBP")) return "image/webp";
  if (has_at(content, 8, "WAVE")) return "audio/wav";
  if (has_at(content, 8, "AVI ")) return "video/x-msvideo";
  // A RIFF file of another format stays unknown here, and the later sniffers still run.
  return std::nullopt;
}

// ISO media files: a "ftyp" box first, whose major brand tells the kind.
std::optional<std::string_view> sniff_iso_media(std::string_view content) {
  // The first four bytes hold the box size and are not checked. Eight bytes are enough for the
  // "ftyp" test, but the brand fills bytes 8 to 11, hence the separate minimum of 12.
  if (!has_at(content, 4, "ftyp") || content.size() < 12) return std::nullopt;
  const std::string_view brand = content.substr(8, 4);
  if (brand == "avif" || brand == "avis") return "image/avif";
  if (brand == "heic" || brand == "heix" || brand == "mif1" || brand == "msf1") return "image/heif";
  if (brand == "M4A ") return "audio/mp4";
  if (brand == "qt  ") return "video/quicktime";
  if (brand.starts_with("3g")) return "video/3gpp";
  // Any other brand, such as "isom" or "mp42", is taken as MP4.
  return "video/mp4";
}

std::optional<std::string_view> sniff_matroska(std::string_view content) {
  if (!has_at(content, 0, "\x1A\x45\xDF\xA3")) return std::nullopt;
  // The document type sits in the EBML header, within the first few dozen bytes.
  if (content.substr(0, 64).find("webm") != std::string_view::npos) return "video/webm";
  // The magic number alone does not separate the two, so content without "webm" in its first 64
  // bytes gets the general type.
  return "video/x-matroska";
}

// The pattern of zeros needs its "sv" suffix: a plain literal would convert to an empty view,
// which matches whatever the bytes are.
std::optional<std::string_view> sniff_bmp(std::string_view content) {
  // "BM" alone would claim ordinary text; the header's reserved bytes must be zero as well.
  if (has_at(content, 0, "BM") && content.size() >= 14 && has_at(content, 6, "\0\0\0\0"sv)) {
    return "image/bmp";
  }
  return std::nullopt;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Entries may be prefixes of one another. For a BODY tag the B entry fails, because an O follows
// it, and the loop goes on to the BODY entry.
constexpr std::array html_openers{
    "<!DOCTYPE HTML"sv, "<HTML"sv, "<HEAD"sv,  "<SCRIPT"sv, "<IFRAME"sv, "<H1"sv,   "<DIV"sv, "<FONT"sv,
    "<TABLE"sv,         "<A"sv,    "<STYLE"sv, "<TITLE"sv,  "<B"sv,      "<BODY"sv, "<BR"sv,  "<P"sv,
};

std::optional<std::string_view> sniff_markup(std::string_view content) {
  const auto first = std::find_if_not(content.begin(), content.end(), is_space);
  // When the content is all white space, first is end() and text is empty, so every test below
  // fails.
  const std::string_view text = content.substr(static_cast<std::size_t>(first - content.begin()));
  if (text.starts_with("<!--")) return "text/html";
  for (const std::string_view opener : html_openers) {
    // The tag must end right after its name, so that "<Body" counts and "<Bogus" does not.
    if (ascii::starts_with_ignoring_case(text, opener) && text.size() > opener.size() &&
        (is_space(text[opener.size()]) || text[opener.size()] == '>')) {
      return "text/html";
    }
  }
  if (text.starts_with("<?xml")) return "text/xml";
  return std::nullopt;
}

struct ExtensionType {
  std::string_view extension;
  std::string_view type;
};

// Compared byte for byte, so an extension in capitals finds no entry here.
constexpr std::array extension_types{
    ExtensionType{"css", "text/css"},
    ExtensionType{"less", "text/css"},
    ExtensionType{"sass", "text/css"},
    ExtensionType{"styl", "text/css"},
    ExtensionType{"csv", "text/csv"},
    ExtensionType{"html", "text/html"},
    ExtensionType{"ico", "image/vnd.microsoft.icon"},
    ExtensionType{"js", "text/javascript"},
    ExtensionType{"mjs", "text/javascript"},
    ExtensionType{"json", "application/json"},
    ExtensionType{"jsonld", "application/ld+json"},
    ExtensionType{"mp4", "video/mp4"},
    ExtensionType{"rtf", "application/rtf"},
    ExtensionType{"svg", "image/svg+xml"},
    ExtensionType{"txt", "text/plain"},
    ExtensionType{"bin", "application/octet-stream"},
};

std::string_view type_from_extension(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  const std::string_view extension = dot == std::string_view::npos ? path : path.substr(dot + 1);
  for (const auto& entry : extension_types) {
    if (entry.extension == extension) return entry.type;
  }
  return "text/html";
}

}  // namespace

std::optional<std::string_view> sniff_content_type(std::string_view content) {
  for (const auto& signature : signatures) {
    if (has_at(content, signature.offset, signature.magic)) return signature.type;
  }
  // The sniffers share one function type, which lets them sit in one list; a nullopt passes the
  // content on to the next.
  for (const auto sniff : {sniff_riff, sniff_iso_media, sniff_matroska, sniff_bmp, sniff_markup}) {
    if (auto type = sniff(content)) return type;
  }
  if (content.starts_with("#!")) return "text/x-shellscript";
  return std::nullopt;
}

std::string_view content_type_for(std::string_view requested_path, std::string_view content) {
  // Tested before the bytes because an SVG often opens with an XML declaration, which would be
  // sniffed as text/xml.
  if (requested_path.ends_with(".svg")) return "image/svg+xml";
  if (const auto sniffed = sniff_content_type(content)) return *sniffed;
  // Reached by text formats that have no signature, such as CSS, JavaScript and JSON.
  return type_from_extension(requested_path);
}

}  // namespace pelto
