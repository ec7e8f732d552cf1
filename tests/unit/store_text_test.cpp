/*
 * Checks the writer to_store_text and the reader parse_store_text against the same golden files.
 * Builder functions make json values in memory; one test compares their written form with the
 * files' bytes, another reads the files and writes them back, so a change in layout, key order,
 * escaping or number form shows up. The other tests cover empty containers, bytes that are not
 * UTF-8, the depth limit and the texts the reader refuses.
 */
#include "core/store_text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

namespace {

using nlohmann::json;

std::string read_golden(const std::string& name) {
  // Binary mode keeps the bytes as they are on disk, since the tests compare them exactly.
  std::ifstream in(std::string(TEST_DATA_DIR) + "/store/" + name, std::ios::binary);
  // ASSERT_TRUE cannot be used in a function that returns a value. A missing file is reported here
  // by name, and the caller goes on with an empty string.
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

json nested_store() {
  json store = json::object();
  store["window_size"] = {{"width", 412u}, {"height", 628u}};
  store["nested"] = {
      {"z", json::object()},
      {"a", json::array()},
      {"m", {{"deep", {1u, "two", nullptr, true, false, {{"y", {json::object()}}}}}}},
  };
  store["empty_object"] = json::object();
  store["empty_array"] = json::array();
  // Bytewise order: "" < "B" < "a" < "aa" < "b" < "z" < "\xC3\xA9".
  store["order"] = {{"b", 1u}, {"B", 2u}, {"a", 3u}, {"\xC3\xA9", 4u}, {"z", 5u}, {"", 6u}, {"aa", 7u}};
  return store;
}

json escapes_store() {
  std::string controls;
  // The string starts with a NUL, which would end a plain literal, so it is built byte by byte.
  for (int c = 0; c < 0x20; ++c) controls.push_back(static_cast<char>(c));
  json store = json::object();
  store["controls"] = controls;
  store["quote_and_backslash"] = "say \"hi\" \\ bye";
  // JSON demands escapes below 0x20 and for the quote and backslash. DEL and the line separator
  // U+2028 are outside that set.
  store["verbatim"] =
      "slash / delete \x7f latin \xC3\xA9\xC3\xBC cjk \xE4\xB8\xAD\xE6\x96\x87 emoji \xF0\x9F\x98\x80 "
      "separator "
      "\xE2\x80\xA8";
  store["key with \"quote\" and \n"] = "value";
  return store;
}

json numbers_store() {
  json store = json::object();
  // The explicit types matter: nlohmann stores unsigned, signed and floating numbers as different
  // kinds.
  store["unsigned_zero"] = std::uint64_t{0};
  store["unsigned_max"] = std::numeric_limits<std::uint64_t>::max();
  store["signed_negative"] = std::int64_t{-1};
  store["signed_min"] = std::numeric_limits<std::int64_t>::min();
  store["double_fraction"] = 412.5;
  store["double_whole"] = 1.0;
  store["double_negative"] = -0.25;
  store["true"] = true;
  store["false"] = false;
  store["null"] = nullptr;
  return store;
}

struct GoldenCase {
  const char* file;
  // A function pointer lets the table be constexpr, while the json itself is built inside the
  // test.
  json (*build)();
};

constexpr GoldenCase kGoldenCases[] = {
    {"nested.json", nested_store},
    {"escapes.json", escapes_store},
    {"numbers.json", numbers_store},
};

TEST(StoreText, WritesTheGoldenText) {
  for (const auto& golden_case : kGoldenCases) {
    SCOPED_TRACE(golden_case.file);
    EXPECT_EQ(pelto::to_store_text(golden_case.build()), read_golden(golden_case.file));
  }
}

TEST(StoreText, ReadingAndWritingAGoldenFileGivesTheSameBytes) {
  for (const auto& golden_case : kGoldenCases) {
    SCOPED_TRACE(golden_case.file);
    const std::string text = read_golden(golden_case.file);
    const auto parsed = pelto::parse_store_text(text);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(pelto::to_store_text(*parsed), text);
  }
}

TEST(StoreText, NumbersKeepTheirFormThroughAFile) {
  const auto parsed = pelto::parse_store_text(read_golden("numbers.json"));
  ASSERT_TRUE(parsed.has_value());
  const json& numbers = *parsed;
  EXPECT_TRUE(numbers["unsigned_max"].is_number_unsigned());
  EXPECT_EQ(numbers["unsigned_max"].get<std::uint64_t>(), std::numeric_limits<std::uint64_t>::max());
  EXPECT_TRUE(numbers["signed_min"].is_number_integer());
  // is_number_integer is true for unsigned numbers too, so this second check is what proves the
  // signed kind.
  EXPECT_FALSE(numbers["signed_min"].is_number_unsigned());
  EXPECT_EQ(numbers["signed_min"].get<std::int64_t>(), std::numeric_limits<std::int64_t>::min());
  // Had 1.0 been written as 1, it would come back as an integer.
  EXPECT_TRUE(numbers["double_whole"].is_number_float());
  EXPECT_EQ(numbers["double_fraction"].get<double>(), 412.5);
}

TEST(StoreText, EmptyContainersAndTheEmptyStore) {
  EXPECT_EQ(pelto::to_store_text(json::object()), "{}");
  EXPECT_EQ(pelto::to_store_text(json{{"a", json::object()}, {"b", json::array()}}),
            "{\n  \"a\": {},\n  \"b\": []\n}");
}

TEST(StoreText, BytesThatAreNotUtf8AreReplacedInsteadOfFailing) {
  // The literal is split because b is a hex digit and would otherwise become part of the escape.
  const json store = {{"k", std::string("a\xFF"
                                        "b")},
                      {std::string("\xC3"), 1u}};
  std::string text;
  // nlohmann's own dump throws on such bytes by default. Here each bad byte, in a value or a key,
  // becomes U+FFFD, and the result can be read back.
  ASSERT_NO_THROW(text = pelto::to_store_text(store));
  EXPECT_EQ(text,
            "{\n  \"k\": \"a\xEF\xBF\xBD"
            "b\",\n  \"\xEF\xBF\xBD\": 1\n}");
  EXPECT_TRUE(pelto::parse_store_text(text).has_value());
}

std::string nested_arrays(std::size_t depth) {
  // One object holding depth - 1 arrays.
  return "{\"a\":" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
}

TEST(StoreTextParse, AcceptsOnlyOneObjectWithPlainWhiteSpaceAround) {
  struct Case {
    std::string text;
    bool accepted;
  };
  // Texts with a NUL pass their length, or the string would stop before it. The nesting limit
  // itself is accepted and one level more is not. In the last text the brackets stand inside a
  // string and do not count as nesting, and the escaped quote does not end that string.
  const Case cases[] = {
      {"{}", true},
      {"{\"a\":1}", true},
      {" \t\r\n{\"a\":1} \t\r\n\r\n", true},
      {"", false},
      {" \n", false},
      {"[]", false},
      {"null", false},
      {"1", false},
      {"\"text\"", false},
      {"{", false},
      {"{\"a\":1,}", false},
      {"{'a':1}", false},
      {"{\"a\":1}{}", false},
      {"{} x", false},
      {"{}\n\f", false},
      {"\v{}", false},
      {"\xC2\xA0{}", false},
      {"\xEF\xBB\xBF{}", false},
      {std::string("{}\0", 3), false},
      {std::string("{}\0 trailing", 12), false},
      {"{} // note", false},
      {"/* note */ {}", false},
      {"{\"a\":1e999}", false},
      {"{\"a\":\"\xFF\"}", false},
      {nested_arrays(pelto::kStoreTextMaxDepth), true},
      {nested_arrays(pelto::kStoreTextMaxDepth + 1), false},
      {"{\"a\":\"" + std::string(1000, '[') + "\\\"{{{\"}", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text.substr(0, 40)));
    EXPECT_EQ(pelto::parse_store_text(c.text).has_value(), c.accepted);
  }
}

TEST(StoreTextParse, KeepsTheMembers) {
  const auto parsed = pelto::parse_store_text("\n{\"b\": {\"x\": [1, 2]}, \"a\": null}\n");
  ASSERT_TRUE(parsed.has_value());
  // The parsed numbers are unsigned and the literals signed; nlohmann compares them by value.
  EXPECT_EQ(*parsed, (json{{"a", nullptr}, {"b", {{"x", {1, 2}}}}}));
}

}  // namespace
