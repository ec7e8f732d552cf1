/*
 * Checks how the JSON arguments of the opener commands become a target and an optional program.
 * Accepted arguments are compared field by field; refused ones must throw pelto::Error with a text
 * that names the argument and the command.
 */
#include "core/services/link_opener.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/error.hpp"

namespace {

using nlohmann::json;
using pelto::OpenRequest;

// The readers check presence and type, not meaning: an empty address and a relative path come back
// unchanged, and an unknown key is ignored.
TEST(OpenerArgs, ReadsTargetAndOptionalProgram) {
  const struct {
    json args;
    OpenRequest expected;
  } cases[] = {
      {{{"url", "https://example.org/a b"}}, {"https://example.org/a b", std::nullopt}},
      {{{"url", "mailto:x@example.org"}, {"with", "mailer"}}, {"mailto:x@example.org", "mailer"}},
      // JSON.stringify keeps a null; an undefined "with" vanishes. Both mean "no program".
      {{{"url", "tel:+1"}, {"with", nullptr}}, {"tel:+1", std::nullopt}},
      {{{"url", ""}, {"unknown", 1}}, {"", std::nullopt}},
  };
  for (const auto& c : cases) {
    auto request = pelto::read_open_url_args(c.args);
    EXPECT_EQ(request.target, c.expected.target) << c.args;
    EXPECT_EQ(request.program, c.expected.program) << c.args;
  }
  auto path = pelto::read_open_path_args({{"path", "/tmp/x"}, {"with", "viewer"}});
  EXPECT_EQ(path.target, "/tmp/x");
  EXPECT_EQ(path.program, "viewer");
  EXPECT_EQ(pelto::read_reveal_args({{"path", "relative/file"}}), "relative/file");
}

// Keys are case-sensitive, so "URL" leaves `url` missing, and an array counts as having no keys. A
// null is refused for the required `path`, though it is fine for `with`.
TEST(OpenerArgs, RefusalNamesCommandAndArgument) {
  const struct {
    json args;
    const char* command;
    const char* fragment;
  } cases[] = {
      {json::object(), "opener.open_url", "`url` for command `opener.open_url`: missing"},
      {{{"url", 5}}, "opener.open_url", "`url` for command `opener.open_url`: expected text, got 5"},
      {{{"url", "https://x"}, {"with", true}}, "opener.open_url", "`with` for command `opener.open_url`"},
      {{{"URL", "https://x"}}, "opener.open_url", "`url` for command `opener.open_url`: missing"},
      {json::array({"https://x"}), "opener.open_url", "`url` for command `opener.open_url`: missing"},
      {{{"url", "/x"}}, "opener.open_path", "`path` for command `opener.open_path`: missing"},
      {{{"path", nullptr}}, "opener.reveal_item_in_dir", "`path` for command `opener.reveal_item_in_dir`"},
  };
  for (const auto& c : cases) {
    // As a std::string the name is compared by its text; two char pointers would be compared by
    // address.
    const std::string command = c.command;
    try {
      if (command == "opener.open_url") {
        pelto::read_open_url_args(c.args);
      } else if (command == "opener.open_path") {
        pelto::read_open_path_args(c.args);
      } else {
        pelto::read_reveal_args(c.args);
      }
      // Reached only if the reader returned without throwing.
      ADD_FAILURE() << "accepted " << c.args << " for " << command;
    } catch (const pelto::Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
    }
  }
}

}  // namespace
