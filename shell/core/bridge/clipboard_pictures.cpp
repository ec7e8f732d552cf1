/*
 * Picks which clipboard type to take a picture from and turns the JSON of a clipboard read into a
 * yes or no and an answer. The target list is searched in a fixed order of preference, so the
 * owner's order matters only among the less common types. These functions keep no state.
 */
#include "core/bridge/clipboard_pictures.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace pelto {
namespace {

bool offered(const std::vector<std::string>& targets, std::string_view type) {
  return std::ranges::find(targets, type) != targets.end();
}

}  // namespace

std::optional<ClipboardPictureChoice> choose_clipboard_picture(const std::vector<std::string>& targets,
                                                               bool png_only) {
  if (offered(targets, "image/png")) return ClipboardPictureChoice{"image/png", "image/png", false};
  if (offered(targets, "image/jpeg"))
    return ClipboardPictureChoice{"image/jpeg", png_only ? "image/png" : "image/jpeg", png_only};
  // The first match in the owner's order wins. A bare "image/" is six characters long and names no
  // format, so it is skipped.
  for (const auto& target : targets)
    if (target.starts_with("image/") && target.size() > 6 && target != "image/svg+xml")
      return ClipboardPictureChoice{target, "image/png", true};
  return std::nullopt;
}

std::string clipboard_picture_name(std::string_view type) {
  return type == "image/jpeg" ? "image.jpg" : "image.png";
}

bool clipboard_read_wants_picture(std::string_view arguments) {
  // With exceptions off, malformed text parses to a discarded value, which is not an object and so
  // reads as a plain text request.
  const auto parsed = nlohmann::json::parse(arguments, nullptr, false);
  if (!parsed.is_object()) return false;
  const auto picture = parsed.find("picture");
  return picture != parsed.end() && picture->is_boolean() && picture->get<bool>();
}

std::string clipboard_read_answer(const std::optional<std::string>& text,
                                  const std::optional<std::string>& png_base64) {
  nlohmann::json contents = {{"text", nullptr}, {"png", nullptr}};
  if (text) contents["text"] = *text;
  if (png_base64) contents["png"] = *png_base64;
  return nlohmann::json{{"value", contents}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool is_paste_key(const KeyPress& key) {
  constexpr std::uint32_t v = 0x76, V = 0x56, Insert = 0xff63, KP_Insert = 0xff9e;
  if (key.alt) return false;
  // Caps Lock gives V without Shift, so both letters count and the modifier decides.
  if (key.keyval == v || key.keyval == V) return key.ctrl && !key.shift;
  if (key.keyval == Insert || key.keyval == KP_Insert) return key.shift && !key.ctrl;
  return false;
}

}  // namespace pelto
