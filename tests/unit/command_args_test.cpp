/*
 * Checks how CommandArgs reads typed values out of a command's JSON arguments and how it words a
 * refusal. The tests build a JSON object, wrap it together with a command name, and call one typed
 * reader. A good value comes back as it was; a bad one throws pelto::Error, whose text the refusal
 * helper turns into a string to compare. The last test covers the detailed wording, which
 * separates a missing argument from a wrong one.
 */
#include "core/bridge/command_args.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "core/error.hpp"

namespace {

using nlohmann::json;
using pelto::ArgumentWording;
using pelto::CommandArgs;

// The error text a read throws, or "" when it succeeds.
std::string refusal(const std::function<void()>& read) {
  // Only pelto::Error is caught. An exception of another type leaves the helper and fails the test
  // instead of passing for a refusal.
  try {
    read();
  } catch (const pelto::Error& e) {
    return e.what();
  }
  return {};
}

TEST(CommandArgs, AbsentAndNullAreNotGiven) {
  // Arguments that are not an object at all, here an array and null, must behave like an object
  // without the key.
  for (const json& args : {json::object(), json{{"key", nullptr}}, json::array(), json(nullptr)}) {
    SCOPED_TRACE(args.dump());
    const CommandArgs a("family.command", args);
    EXPECT_FALSE(a.has("key"));
    EXPECT_EQ(a.optional_string("key"), std::nullopt);
    // The optional reader gives nullopt for the same input, while the plain reader treats a value
    // that is not given as an error.
    EXPECT_EQ(refusal([&] { a.string("key"); }), "family.command: \"key\" must be a string");
  }
}

TEST(CommandArgs, RefusesTheWrongTypeAndValuesOutOfBounds) {
  constexpr auto kI32Min = std::numeric_limits<std::int32_t>::min();
  constexpr auto kI32Max = std::numeric_limits<std::int32_t>::max();
  constexpr auto kU32Max = std::numeric_limits<std::uint32_t>::max();
  // Each row stores one value under "v" and reads it with its own reader. Bounds are inclusive:
  // for 1 to 10, 10 is read while 0 and 11 are refused. The limits are widened to 64 bits before
  // one is added or subtracted; in 32 bits, kU32Max + 1 would wrap to 0 and test the wrong value.
  // A byte written as 1.0 is refused although it equals 1, because JSON text with a fraction
  // parses as a floating-point number.
  const struct {
    json value;
    std::function<json(const CommandArgs&)> read;
    json expected;  // null: refused
  } cases[] = {
      {"text", [](const CommandArgs& a) { return a.string("v"); }, "text"},
      {5, [](const CommandArgs& a) { return a.string("v"); }, nullptr},
      {true, [](const CommandArgs& a) { return a.boolean("v"); }, true},
      {1, [](const CommandArgs& a) { return a.boolean("v"); }, nullptr},
      {json::array({"a", "b"}), [](const CommandArgs& a) { return a.strings("v"); }, json::array({"a", "b"})},
      {json::array({"a", 1}), [](const CommandArgs& a) { return a.strings("v"); }, nullptr},
      {"a", [](const CommandArgs& a) { return a.strings("v"); }, nullptr},
      // Integer bounds, and the unsigned and signed forms JSON numbers take.
      {10, [](const CommandArgs& a) { return a.integer("v", 1, 10); }, 10},
      {11, [](const CommandArgs& a) { return a.integer("v", 1, 10); }, nullptr},
      {0, [](const CommandArgs& a) { return a.integer("v", 1, 10); }, nullptr},
      {-3, [](const CommandArgs& a) { return a.integer("v", -5, 5); }, -3},
      {2.5, [](const CommandArgs& a) { return a.integer("v", 0, 10); }, nullptr},
      {"3", [](const CommandArgs& a) { return a.integer("v", 0, 10); }, nullptr},
      {kU32Max, [](const CommandArgs& a) { return a.unsigned32("v"); }, kU32Max},
      {std::uint64_t{kU32Max} + 1, [](const CommandArgs& a) { return a.unsigned32("v"); }, nullptr},
      {-1, [](const CommandArgs& a) { return a.unsigned32("v"); }, nullptr},
      {kI32Min, [](const CommandArgs& a) { return a.signed32("v"); }, kI32Min},
      {std::int64_t{kI32Min} - 1, [](const CommandArgs& a) { return a.signed32("v"); }, nullptr},
      {std::uint64_t{kI32Max} + 1, [](const CommandArgs& a) { return a.signed32("v"); }, nullptr},
      {std::numeric_limits<std::uint64_t>::max(), [](const CommandArgs& a) { return a.signed32("v"); }, nullptr},
      // Bytes: whole numbers from 0 to 255 only, as a page's JSON text gives them.
      {json::parse("[0, 255]"), [](const CommandArgs& a) { return a.bytes("v"); }, json::parse("[0, 255]")},
      {json::parse("[256]"), [](const CommandArgs& a) { return a.bytes("v"); }, nullptr},
      {json::parse("[-1]"), [](const CommandArgs& a) { return a.bytes("v"); }, nullptr},
      {json::parse("[1.0]"), [](const CommandArgs& a) { return a.bytes("v"); }, nullptr},
      {json::object(), [](const CommandArgs& a) { return a.bytes("v"); }, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.dump());
    const json args = {{"v", c.value}};
    const CommandArgs a("family.command", args);
    if (c.expected.is_null()) {
      // Only the shared start is compared, as the rest depends on the type and bounds asked for. A
      // read that wrongly succeeds gives "", which fails here too.
      EXPECT_TRUE(refusal([&] { c.read(a); }).starts_with("family.command: \"v\" must be "));
    } else {
      EXPECT_EQ(c.read(a), c.expected);
    }
  }
}

TEST(CommandArgs, DetailedWordingTellsMissingFromWrong) {
  // Here a null counts as given but wrong, so its message says "got null"; only a key that is not
  // there is reported as missing.
  const json args = {{"url", 5}, {"none", nullptr}};
  const CommandArgs a("opener.open_url", args, ArgumentWording::detailed);
  EXPECT_EQ(refusal([&] { a.string("url"); }),
            "invalid argument `url` for command `opener.open_url`: expected text, got 5");
  EXPECT_EQ(refusal([&] { a.string("none"); }),
            "invalid argument `none` for command `opener.open_url`: expected text, got null");
  EXPECT_EQ(refusal([&] { a.string("absent"); }), "invalid argument `absent` for command `opener.open_url`: missing");
}

}  // namespace
