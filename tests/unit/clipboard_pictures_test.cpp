/*
 * Pins the clipboard rules as tables of inputs and expected results: which offered type is fetched
 * as a picture, which key presses count as a paste, and how a read request and its answer look as
 * JSON. The functions are called with plain values, so no real clipboard or keyboard is needed.
 */
#include "core/bridge/clipboard_pictures.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace {

using pelto::KeyPress;

TEST(ChooseClipboardPicture, PngThenJpegAsTheyAreAnyOtherPictureAsPng) {
  struct Case {
    std::vector<std::string> targets;
    bool png_only;
    // The type to ask the clipboard for, while `type` below is what the picture is handed on as.
    // They differ exactly in the rows that convert: a lone JPEG with `png_only` is fetched as
    // image/jpeg and handed on as image/png.
    std::optional<std::string> target;  // nullopt: no picture
    std::string type;
    bool convert;
  } cases[] = {
      // A browser's copied image: PNG beside the page's HTML; the text stays the engine's.
      {{"TARGETS", "text/html", "image/png", "image/jpeg"}, false, "image/png", "image/png", false},
      {{"image/jpeg", "image/png"}, false, "image/png", "image/png", false},
      {{"TARGETS", "image/jpeg"}, false, "image/jpeg", "image/jpeg", false},
      // A read gives PNG alone.
      {{"image/jpeg"}, true, "image/jpeg", "image/png", true},
      {{"image/png"}, true, "image/png", "image/png", false},
      // An image program's other types are decoded and saved as PNG.
      {{"image/bmp", "image/x-bmp"}, false, "image/bmp", "image/png", true},
      {{"image/tiff"}, true, "image/tiff", "image/png", true},
      // No picture: text, files, a drawing's SVG text, a bare prefix.
      {{"UTF8_STRING", "text/plain;charset=utf-8", "STRING"}, false, std::nullopt, "", false},
      {{"text/uri-list", "x-special/gnome-copied-files"}, false, std::nullopt, "", false},
      {{"image/svg+xml"}, false, std::nullopt, "", false},
      {{"image/"}, false, std::nullopt, "", false},
      {{}, false, std::nullopt, "", false},
      // Types are named exactly; another case is another type.
      {{"IMAGE/PNG"}, false, std::nullopt, "", false},
  };
  for (const auto& c : cases) {
    const auto chosen = pelto::choose_clipboard_picture(c.targets, c.png_only);
    const std::string context =
        (c.targets.empty() ? std::string("(none)") : c.targets.front()) + (c.png_only ? " png only" : "");
    // Stops the test on a mismatch, because the lines below read both optionals.
    ASSERT_EQ(chosen.has_value(), c.target.has_value()) << context;
    if (!chosen) continue;
    EXPECT_EQ(chosen->target, *c.target) << context;
    EXPECT_EQ(chosen->type, c.type) << context;
    EXPECT_EQ(chosen->convert, c.convert) << context;
  }
  EXPECT_EQ(pelto::clipboard_picture_name("image/png"), "image.png");
  EXPECT_EQ(pelto::clipboard_picture_name("image/jpeg"), "image.jpg");
}

TEST(IsPasteKey, CtrlVAndShiftInsertAlone) {
  // Key values rather than characters: the keypad's Insert has a value apart from the main one,
  // and Caps Lock turns v into V, so each needs its own row.
  constexpr std::uint32_t v = 0x76, V = 0x56, Insert = 0xff63, KP_Insert = 0xff9e, letter_c = 0x63;
  // The three flags after the key value are Ctrl, Shift and Alt, in that order. An extra modifier
  // spoils a match: Ctrl+V pastes, but Ctrl+Alt+V does not.
  struct Case {
    KeyPress key;
    bool paste;
  } cases[] = {
      {{v, true, false, false}, true},         {{V, true, false, false}, true},  // Caps Lock
      {{Insert, false, true, false}, true},    {{KP_Insert, false, true, false}, true},
      {{v, false, false, false}, false},                                               // typing a "v"
      {{v, true, true, false}, false},                                                 // Ctrl+Shift+V
      {{v, true, false, true}, false},         {{Insert, true, false, false}, false},  // Ctrl+Insert copies
      {{Insert, false, false, false}, false},  {{Insert, true, true, false}, false},
      {{letter_c, true, false, false}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pelto::is_paste_key(c.key), c.paste) << std::hex << c.key.keyval << " ctrl " << c.key.ctrl
                                                   << " shift " << c.key.shift << " alt " << c.key.alt;
}

TEST(ClipboardRead, WhatIsAskedForAndTheAnswer) {
  // Only the JSON value true asks for a picture; the string "yes", a missing member, another kind
  // of JSON and broken text all count as no, without an exception.
  EXPECT_TRUE(pelto::clipboard_read_wants_picture(R"({"picture": true})"));
  for (const char* arguments :
       {R"({"picture": false})", R"({"picture": "yes"})", "{}", "null", "[true]", "not json", ""})
    EXPECT_FALSE(pelto::clipboard_read_wants_picture(arguments)) << arguments;

  // Both sides are parsed before comparing, so spacing and member order do not matter. Absent text
  // is answered as null, whereas the next check keeps empty text as "".
  EXPECT_EQ(nlohmann::json::parse(pelto::clipboard_read_answer(std::nullopt, std::nullopt)),
            nlohmann::json::parse(R"({"value": {"text": null, "png": null}})"));
  EXPECT_EQ(nlohmann::json::parse(pelto::clipboard_read_answer("", "iVBORw0KGgo=")),
            nlohmann::json::parse(R"({"value": {"text": "", "png": "iVBORw0KGgo="}})"));
  // Text that is not UTF-8 is still answered, its bad bytes replaced.
  const auto answer =
      nlohmann::json::parse(pelto::clipboard_read_answer(std::string("caf\xE9 \xC3\xA9"), std::nullopt));
  // The byte E9 opens a three-byte sequence, but a space follows, so it alone becomes U+FFFD and
  // the space stays. C3 A9 is well formed and comes through as U+00E9.
  EXPECT_EQ(answer["value"]["text"], "caf\uFFFD \u00E9");
}

}  // namespace
