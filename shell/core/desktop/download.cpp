#include "core/desktop/download.hpp"

#include "core/filled_text.hpp"
#include "core/translation.hpp"
#include "core/utf8.hpp"

namespace pelto {
namespace {

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7f && c < 0xa0); }

// Format characters that turn text around or hide in it: a name must read as it is.
bool is_invisible(char32_t c) {
  return (c >= 0x200b && c <= 0x200f) || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069) ||
         c == 0xfeff;
}

std::string_view last_component(std::string_view name) {
  const auto slash = name.find_last_of("/\\");
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// Splits at the last dot, when what follows is a short extension.
std::size_t extension_start(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || name.size() - dot > 16) return name.size();
  return dot;
}

// The longest prefix of `text` of at most `bytes` bytes that ends between two characters.
std::string_view cut(std::string_view text, std::size_t bytes) {
  std::size_t end = 0;
  while (end < text.size()) {
    const auto step = utf8::next(text, end);
    if (end + step.length > bytes) break;
    end += step.length;
  }
  return text.substr(0, end);
}

}  // namespace

std::string safe_download_name(std::string_view suggested) {
  std::string clean;
  const std::string_view last = last_component(suggested);
  for (std::size_t at = 0; at < last.size();) {
    const auto step = utf8::next(last, at);
    if (step.valid && !is_control(step.code) && !is_invisible(step.code))
      clean.append(last.substr(at, step.length));
    at += step.length;
  }
  const auto first = clean.find_first_not_of(". ");
  clean = first == std::string::npos ? std::string() : clean.substr(first);
  const auto kept = clean.find_last_not_of(". ");
  clean = kept == std::string::npos ? std::string() : clean.substr(0, kept + 1);
  if (clean.empty()) return "download";
  if (clean.size() <= kMaxDownloadNameBytes) return clean;

  const std::string_view name = clean;
  const std::size_t dot = extension_start(name);
  const std::string_view extension = name.substr(dot);
  std::string result(cut(name.substr(0, dot), kMaxDownloadNameBytes - extension.size()));
  const auto end = result.find_last_not_of(". ");
  result.erase(end == std::string::npos ? 0 : end + 1);
  if (result.empty()) result = "download";
  return result + std::string(extension);
}

std::string numbered_download_name(std::string_view name, unsigned attempt) {
  if (attempt == 0) return std::string(name);
  std::size_t dot = extension_start(name);
  // "archive.tar.gz" becomes "archive (1).tar.gz".
  if (dot != name.size() && name.substr(0, dot).ends_with(".tar")) dot -= 4;
  return std::string(name.substr(0, dot)) + " (" + std::to_string(attempt) + ")" +
         std::string(name.substr(dot));
}

bool cut_short(std::uint64_t announced, std::uint64_t received, bool encoded) {
  // Nothing announced (0) is never more than what came.
  return !encoded && received < announced;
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
