#include "core/filled_text.hpp"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* text;
  const char* name;
  const char* reason;
  const char* expected;
};

TEST(FilledText, FillsEachMarkOnceAndNeverReadsAValueForMarks) {
  const Case cases[] = {
      {"{name} — failed: {reason}", "a.zip", "Not Found", "a.zip — failed: Not Found"},
      // A translation may put the marks in another order, or one twice.
      {"{reason}: {name} ({name})", "a.zip", "full", "full: a.zip (a.zip)"},
      // A value that looks like a mark stays as it came.
      {"Could not save {name}: {reason}", "{reason}.txt", "{name}", "Could not save {reason}.txt: {name}"},
      // Marks it was not given, broken marks and lone braces stay.
      {"{program} {nam} {name {name}}", "x", "y", "{program} {nam} {name x}"},
      {"{", "x", "y", "{"},
      {"", "x", "y", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pelto::filled_text(c.text, {{"name", c.name}, {"reason", c.reason}}), c.expected) << c.text;
}

}  // namespace
