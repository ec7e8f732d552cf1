#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/view/browser_keys.hpp"

namespace pelto {

// A picture on the clipboard reaches the site's pages as a file: in the `paste` event of a paste
// into the page, and from navigator.clipboard.read() once the user allowed it. The engine pastes
// the picture itself but tells the page's paste handler of no file; the program reads the picture
// when a paste is about to happen and hands it to the page first.

// Which of the clipboard's offered types to take the picture from, and the type the page gets.
struct ClipboardPictureChoice {
  std::string target;  // the type asked of the clipboard's owner
  std::string type;    // the file's type: `target`, or "image/png" when `convert` is set
  bool convert;        // decoded and saved again as PNG
};

// PNG first, then JPEG, as they are; another picture type (BMP, TIFF, …, as image programs offer
// them beside PNG) is converted to PNG, but not SVG, which is a text of drawing commands. `png_only` converts
// JPEG too: a clipboard read gives the page "image/png" alone, as browsers do. nullopt when the clipboard
// offers no picture.
std::optional<ClipboardPictureChoice> choose_clipboard_picture(const std::vector<std::string>& targets,
                                                               bool png_only);

// The file name the page sees: "image.png", "image.jpg".
std::string clipboard_picture_name(std::string_view type);

// A larger picture is not handed over (the engine's own paste still goes on).
inline constexpr std::size_t largest_clipboard_picture = 64 * 1024 * 1024;

// What navigator.clipboard.read() asks for, from the request's JSON arguments: {"picture": true}
// for read(), anything else for readText(), which takes the text alone.
bool clipboard_read_wants_picture(std::string_view arguments);

// The answer to a read the user allowed: {"text": …, "png": <base64>}, each null when the
// clipboard holds none. Text that is not UTF-8 is given with its bad bytes replaced (U+FFFD).
std::string clipboard_read_answer(const std::optional<std::string>& text,
                                  const std::optional<std::string>& png_base64);

// Ctrl+V and Shift+Insert, the keys that paste; Ctrl+Shift+V and the like are not.
bool is_paste_key(const KeyPress& key);

}  // namespace pelto
