/*
 * Runs a glob matcher over tables of pattern, text and expected answer, grouped by the part of the
 * syntax they test: stars, single characters, classes, escapes and classes that are never closed.
 * The rows go through one parameterised test, and a separate test uses long texts to show that the
 * matcher does not blow up when it has to backtrack.
 */
#include "core/glob.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

struct GlobCase {
  const char* pattern;
  const char* text;
  bool matches;
};

// GoogleTest prints a failing parameter with this operator, so the message shows pattern and text
// instead of the struct's pointers.
std::ostream& operator<<(std::ostream& out, const GlobCase& c) {
  return out << "pattern \"" << c.pattern << "\" text \"" << c.text << "\"";
}

class GlobMatch : public testing::TestWithParam<GlobCase> {};

// The pattern must cover the text from end to end: "main" finds no match in "main2", although it
// is a prefix of it.
TEST_P(GlobMatch, DecidesWholeText) {
  const GlobCase& c = GetParam();
  EXPECT_EQ(pelto::glob_match(c.pattern, c.text), c.matches);
}

INSTANTIATE_TEST_SUITE_P(Literals, GlobMatch,
                         testing::Values(GlobCase{"main", "main", true}, GlobCase{"main", "Main", false},
                                         GlobCase{"main", "main2", false}, GlobCase{"main", "mai", false},
                                         GlobCase{"", "", true}, GlobCase{"", "a", false},
                                         GlobCase{"a", "", false}));

// A star may take nothing, may cross "/" and must be able to give a first try up. For "*c" on
// "abcbc" the first "c" leaves "bc" unmatched, so the star has to grow until the last "c" ends the
// text.
INSTANTIATE_TEST_SUITE_P(Stars, GlobMatch,
                         testing::Values(GlobCase{"*", "", true}, GlobCase{"*", "any/thing at all", true},
                                         GlobCase{"https://*", "https://a.example/b/c?d#e", true},
                                         GlobCase{"https://*", "http://a.example/", false},
                                         GlobCase{"*.example/*", "https://a.example/x/y", true},
                                         GlobCase{"a*b*c", "a-b-b-c", true},
                                         GlobCase{"a*b*c", "a-b-b-c-d", false}, GlobCase{"a**b", "ab", true},
                                         GlobCase{"*c", "abcbc", true}, GlobCase{"*ab", "aab", true},
                                         GlobCase{"main*", "main", true}));

// "\xC3\x83" in a pattern is the character U+00C3, which must not equal the stray byte C3 in the
// text although the numbers agree. Literals such as "a\xFF" "b" are split because a hex escape
// would otherwise take the "b" as another digit.
INSTANTIATE_TEST_SUITE_P(SingleCharacter, GlobMatch,
                         testing::Values(GlobCase{"t?l:*", "tel:+1", true}, GlobCase{"a?c", "a/c", true},
                                         GlobCase{"a?c", "ac", false}, GlobCase{"a?c", "abbc", false},
                                         // One character, not one byte.
                                         GlobCase{"caf?", "caf\xC3\xA9", true},
                                         GlobCase{"??", "\xE2\x82\xAC", false},
                                         GlobCase{"?", "\xF0\x9F\x98\x80", true},
                                         // A byte that is not UTF-8 is one character, equal only to itself.
                                         GlobCase{"a?b",
                                                  "a\xFF"
                                                  "b",
                                                  true},
                                         GlobCase{"a\xFF"
                                                  "b",
                                                  "a\xFF"
                                                  "b",
                                                  true},
                                         GlobCase{"\xC3\x83", "\xC3", false},
                                         GlobCase{"?", "\xE2\x82", false},
                                         // Overlong forms and surrogates are stray bytes, one each.
                                         GlobCase{"?", "\xC0\xAF", false}, GlobCase{"??", "\xC0\xAF", true},
                                         GlobCase{"?", "\xED\xA0\x80", false},
                                         GlobCase{"???", "\xED\xA0\x80", true}));

// A "]" right after the opener, or after its "!", is a member and does not close the class, so
// "[!]]" takes one character other than "]". A "-" at either end is a plain member, and "*" and
// "?" lose their meaning inside.
INSTANTIATE_TEST_SUITE_P(Classes, GlobMatch,
                         testing::Values(GlobCase{"[abc]x", "bx", true}, GlobCase{"[abc]x", "dx", false},
                                         GlobCase{"v[0-9]", "v7", true}, GlobCase{"v[0-9]", "va", false},
                                         GlobCase{"[a-cx-z]", "y", true}, GlobCase{"[a-cx-z]", "m", false},
                                         GlobCase{"[!a-c]", "d", true}, GlobCase{"[!a-c]", "b", false},
                                         GlobCase{"[^a-c]", "d", true}, GlobCase{"[^a-c]", "a", false},
                                         GlobCase{"[]]", "]", true}, GlobCase{"[!]]", "]", false},
                                         GlobCase{"[!]]", "x", true}, GlobCase{"[a-]", "-", true},
                                         GlobCase{"[-a]", "-", true}, GlobCase{"[a-]", "b", false},
                                         GlobCase{"[A-Z]", "a", false}, GlobCase{"[é]", "\xC3\xA9", true},
                                         GlobCase{"[*]", "*", true}, GlobCase{"[*]", "x", false},
                                         GlobCase{"[?]", "x", false},
                                         // A class takes one character, however many members it lists.
                                         GlobCase{"[ab]", "ab", false}));

// Each doubled backslash is a single one in the pattern. Inside a class it strips "-" of its range
// meaning: "[a\-z]" lists three characters, so "m" is refused. At the end of a pattern it stands
// for itself.
INSTANTIATE_TEST_SUITE_P(Escapes, GlobMatch,
                         testing::Values(GlobCase{"\\*", "*", true}, GlobCase{"\\*", "x", false},
                                         GlobCase{"a\\?", "a?", true}, GlobCase{"a\\?", "ab", false},
                                         GlobCase{"\\[a]", "[a]", true}, GlobCase{"\\[a]", "a", false},
                                         GlobCase{"\\a", "a", true}, GlobCase{"[\\]]", "]", true},
                                         GlobCase{"[a\\-z]", "-", true}, GlobCase{"[a\\-z]", "m", false},
                                         GlobCase{"x\\", "x\\", true}, GlobCase{"\\\\", "\\", true}));

// Without a closing "]" the "[" is an ordinary character and what follows is still read as a
// pattern, so the star in "[*" matches "anything". In "[]" the "]" counts as a member, which
// leaves the class open.
INSTANTIATE_TEST_SUITE_P(UnterminatedClass, GlobMatch,
                         testing::Values(GlobCase{"[", "[", true}, GlobCase{"a[b", "a[b", true},
                                         GlobCase{"a[b", "ab", false}, GlobCase{"[!x", "[!x", true},
                                         GlobCase{"[*", "[anything", true}, GlobCase{"[]", "[]", true}));

// Trying every way to share 20000 characters among this many stars would not end in usable time.
// No time limit is asserted, so a matcher that does so shows up as a test that hangs.
TEST(GlobMatchBacktracking, PathologicalPatternsFinish) {
  const std::string text(20000, 'a');
  EXPECT_FALSE(pelto::glob_match("*a*a*a*a*a*a*a*a*a*a*a*a*b", text));
  EXPECT_TRUE(pelto::glob_match("*a*a*a*a*a*a*a*a*a*a*a*a*", text));
  EXPECT_FALSE(pelto::glob_match("*?*?*?*?*?*?*?*?*?*?*?*?b", text));
  // The only "b" is the last character, so the final star must stretch over the remaining text to
  // reach it.
  EXPECT_TRUE(pelto::glob_match("*a*a*a*a*a*a*b", text + "b"));
}

}  // namespace
