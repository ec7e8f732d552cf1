/*
 * Runs JSON texts through the window description parser and compares the whole resulting record on
 * success, or part of the error message on failure. One table pairs a key's two spellings with a
 * raw JSON value and a small function that makes the same change to a default record, so a value
 * that lands in a wrong field shows up as an inequality. A second table feeds complete texts to
 * one parameterized test, where an empty error string marks a text that must be accepted. The
 * fixture at the end loads the shipped template from the source tree, replaces its address
 * placeholder, and checks first the raw text and key order, then the parsed values.
 */
#include "core/window_description.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"

namespace {

using pelto::Theme;
using pelto::WindowDescription;
using Json = nlohmann::json;

// One key, its two spellings, a value unlike the default, and the field that value must land in.
struct KeyCase {
  // For a one-word key such as `title` both spellings are the same string, so the loop over
  // spellings simply parses the same text twice.
  std::string_view camel;
  std::string_view kebab;
  // Raw JSON text, pasted behind the colon as it stands. A string value must therefore carry its
  // own quotes, as in R"("T")", while 1.5 or true stands bare.
  std::string_view value;
  // Applied to the expected record, not to the parser's result. The table's lambdas capture
  // nothing, which is what lets them convert to this plain function pointer.
  void (*expect)(WindowDescription&);
};

// clang-format off
const KeyCase kKeyCases[] = {
    {"label", "label", R"("other")", [](WindowDescription& d) { d.label = "other"; }},
    {"title", "title", R"("T")", [](WindowDescription& d) { d.title = "T"; }},
    {"url", "url", R"("https://a.example/")", [](WindowDescription& d) { d.url = "https://a.example/"; }},
    {"userAgent", "user-agent", R"("UA")", [](WindowDescription& d) { d.user_agent = "UA"; }},
    {"width", "width", "1.5", [](WindowDescription& d) { d.width = 1.5; }},
    {"height", "height", "2.5", [](WindowDescription& d) { d.height = 2.5; }},
    {"x", "x", "-10", [](WindowDescription& d) { d.x = -10; }},
    {"y", "y", "20", [](WindowDescription& d) { d.y = 20; }},
    {"theme", "theme", R"("Dark")", [](WindowDescription& d) { d.theme = Theme::dark; }},
    {"resizable", "resizable", "false", [](WindowDescription& d) { d.resizable = false; }},
    {"fullscreen", "fullscreen", "true", [](WindowDescription& d) { d.fullscreen = true; }},
    {"maximized", "maximized", "true", [](WindowDescription& d) { d.maximized = true; }},
    {"minWidth", "min-width", "1", [](WindowDescription& d) { d.min_width = 1; }},
    {"minHeight", "min-height", "2", [](WindowDescription& d) { d.min_height = 2; }},
    {"maxWidth", "max-width", "3", [](WindowDescription& d) { d.max_width = 3; }},
    {"maxHeight", "max-height", "4", [](WindowDescription& d) { d.max_height = 4; }},
    {"decorations", "decorations", "false", [](WindowDescription& d) { d.decorations = false; }},
    {"transparent", "transparent", "true", [](WindowDescription& d) { d.transparent = true; }},
    {"titleBarStyle", "title-bar-style", R"("Overlay")", [](WindowDescription& d) { d.title_bar_style = "Overlay"; }},
    {"visible", "visible", "false", [](WindowDescription& d) { d.visible = false; }},
    {"focus", "focus", "false", [](WindowDescription& d) { d.focus = false; }},
    {"closable", "closable", "false", [](WindowDescription& d) { d.closable = false; }},
    {"minimizable", "minimizable", "false", [](WindowDescription& d) { d.minimizable = false; }},
    {"maximizable", "maximizable", "false", [](WindowDescription& d) { d.maximizable = false; }},
    {"alwaysOnTop", "always-on-top", "true", [](WindowDescription& d) { d.always_on_top = true; }},
    {"alwaysOnBottom", "always-on-bottom", "true", [](WindowDescription& d) { d.always_on_bottom = true; }},
    {"center", "center", "true", [](WindowDescription& d) { d.center = true; }},
    {"skipTaskbar", "skip-taskbar", "true", [](WindowDescription& d) { d.skip_taskbar = true; }},
    {"tabbingIdentifier", "tabbing-identifier", R"("tab")", [](WindowDescription& d) { d.tabbing_identifier = "tab"; }},
    {"parent", "parent", R"("owner")", [](WindowDescription& d) { d.parent = "owner"; }},
    {"dragDropEnabled", "drag-drop-enabled", "false", [](WindowDescription& d) { d.drag_drop_enabled = false; }},
    {"browserExtensionsEnabled", "browser-extensions-enabled", "true", [](WindowDescription& d) { d.browser_extensions_enabled = true; }},
    {"devtools", "devtools", "true", [](WindowDescription& d) { d.devtools = true; }},
    {"contentProtected", "content-protected", "true", [](WindowDescription& d) { d.content_protected = true; }},
    {"hiddenTitle", "hidden-title", "true", [](WindowDescription& d) { d.hidden_title = true; }},
    {"incognito", "incognito", "true", [](WindowDescription& d) { d.incognito = true; }},
    {"proxyUrl", "proxy-url", R"("http://proxy.example:3128")", [](WindowDescription& d) { d.proxy_url = "http://proxy.example:3128"; }},
    {"useHttpsScheme", "use-https-scheme", "true", [](WindowDescription& d) { d.use_https_scheme = true; }},
    {"zoomHotkeysEnabled", "zoom-hotkeys-enabled", "true", [](WindowDescription& d) { d.zoom_hotkeys_enabled = true; }},
    {"acceptFirstMouse", "accept-first-mouse", "true", [](WindowDescription& d) { d.accept_first_mouse = true; }},
    {"create", "create", "false", [](WindowDescription& d) { d.create = false; }},
    {"preventOverflow", "prevent-overflow", "true", [](WindowDescription& d) { d.prevent_overflow = true; }},
    {"visibleOnAllWorkspaces", "visible-on-all-workspaces", "true", [](WindowDescription& d) { d.visible_on_all_workspaces = true; }},
    {"windowClassname", "window-classname", R"("quenlo")", [](WindowDescription& d) { d.window_classname = "quenlo"; }},
    {"trafficLightPosition", "traffic-light-position", R"({"x":1,"y":2})", [](WindowDescription& d) { d.traffic_light_position = Json{{"x", 1}, {"y", 2}}; }},
    {"additionalBrowserArgs", "additional-browser-args", R"("--a")", [](WindowDescription& d) { d.additional_browser_args = "--a"; }},
    {"shadow", "shadow", "false", [](WindowDescription& d) { d.shadow = false; }},
    {"windowEffects", "window-effects", R"({"effects":["blur"]})", [](WindowDescription& d) { d.window_effects = Json{{"effects", {"blur"}}}; }},
    {"backgroundColor", "background-color", R"("#102030")", [](WindowDescription& d) { d.background_color = "#102030"; }},
    {"backgroundThrottling", "background-throttling", R"("suspend")", [](WindowDescription& d) { d.background_throttling = "suspend"; }},
    {"javascriptDisabled", "javascript-disabled", "true", [](WindowDescription& d) { d.javascript_disabled = true; }},
    {"allowLinkPreview", "allow-link-preview", "false", [](WindowDescription& d) { d.allow_link_preview = false; }},
    {"disableInputAccessoryView", "disable-input-accessory-view", "true", [](WindowDescription& d) { d.disable_input_accessory_view = true; }},
};
// clang-format on

std::string object_with(std::string_view key, std::string_view value) {
  // Nothing is escaped here: the key must hold no quotes or backslashes and the value must already
  // be valid JSON. For example `minWidth` and `1` give {"minWidth":1}.
  return "{\"" + std::string(key) + "\":" + std::string(value) + "}";
}

// Each key, in each spelling, sets its own field and nothing else.
TEST(WindowDescriptionKeys, EachSpellingSetsOnlyItsField) {
  for (const auto& key : kKeyCases) {
    // A fresh default record for each key, so that a change made for one key cannot hide an error
    // in the next.
    WindowDescription expected;
    key.expect(expected);
    // Without this guard a row whose value equals the default would pass even if the parser
    // ignored the key. ASSERT ends the whole test at the first such row, since its comparisons
    // would prove nothing.
    ASSERT_NE(expected, WindowDescription{}) << key.camel << ": the test value must differ from the default";
    for (const auto spelling : {key.camel, key.kebab}) {
      // Adds the spelling to a failure message. Without it a mismatch would show two large records
      // but not which key or spelling produced them.
      SCOPED_TRACE(spelling);
      // Comparing whole records, not one field, is what catches a key that also writes to a
      // neighbouring field.
      EXPECT_EQ(pelto::parse_window_description(object_with(spelling, key.value)), expected);
    }
  }
}

// Every key together, in either spelling, gives the same record.
TEST(WindowDescriptionKeys, AllKeysInOneObject) {
  std::string camel = "{";
  std::string kebab = "{";
  // Collects the changes of all rows, so it ends as a record in which no key of the table has its
  // default value.
  WindowDescription expected;
  for (const auto& key : kKeyCases) {
    // A length of 1 means that only the opening brace is there, so the first member gets no comma.
    // Both strings gain one member per round, so the length of the camel text decides correctly
    // for the kebab text too.
    const std::string separator = camel.size() > 1 ? "," : "";
    camel += separator + "\"" + std::string(key.camel) + "\":" + std::string(key.value);
    kebab += separator + "\"" + std::string(key.kebab) + "\":" + std::string(key.value);
    // The rows must touch different fields. If two of them wrote to the same one, the later row
    // would overwrite the earlier here and the test would no longer check both.
    key.expect(expected);
  }
  camel += "}";
  kebab += "}";
  // The keys must also be accepted side by side. For instance alwaysOnTop and alwaysOnBottom are
  // both true in this text, and that combination must not be refused.
  EXPECT_EQ(pelto::parse_window_description(camel), expected);
  EXPECT_EQ(pelto::parse_window_description(kebab), expected);
}

// One text with its expected outcome. Rows that expect an error leave out the check function,
// because no record exists to look at.
struct TextCase {
  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters and digits.
  const char* name;
  // A std::string and not a C string, because some rows hold a NUL byte inside the text. They pass
  // the length explicitly: std::string("{}\0", 3) keeps all three bytes, where a plain literal
  // would end after the second.
  std::string text;
  // Empty: the text is accepted. Otherwise a part of the error message.
  std::string error;
  // Stays null for accepted texts that only need to parse without an exception, such as those with
  // white space around an empty object.
  void (*check)(const WindowDescription&) = nullptr;
};

// GoogleTest prints a row through this operator when it reports a parameter. It has to sit in the
// same namespace as TextCase to be found by argument-dependent lookup; otherwise the raw bytes of
// the struct would be printed.
std::ostream& operator<<(std::ostream& out, const TextCase& c) { return out << c.name; }

// The three bytes of the UTF-8 byte order mark. Returning a std::string lets the rows write bom()
// + "{}", which would not compile with two literals.
std::string bom() { return "\xEF\xBB\xBF"; }

// clang-format off
const TextCase kTextCases[] = {
    // Accepted.
    {"EmptyObjectKeepsDefaults", "{}", "", [](const WindowDescription& d) { EXPECT_EQ(d, WindowDescription{}); }},
    {"CamelKeys", R"({"userAgent":"UA","minWidth":400,"dragDropEnabled":false})", "",
     [](const WindowDescription& d) {
       // One string, one number and one boolean, so that the camel spelling is tried with three
       // kinds of value in a single object.
       EXPECT_EQ(d.user_agent, "UA");
       EXPECT_EQ(d.min_width, 400);
       EXPECT_FALSE(d.drag_drop_enabled);
     }},
    {"KebabKeys", R"({"user-agent":"UA","min-width":400,"drag-drop-enabled":false})", "",
     [](const WindowDescription& d) {
       // The same values as in the row above, so both spellings must lead to the same fields.
       EXPECT_EQ(d.user_agent, "UA");
       EXPECT_EQ(d.min_width, 400);
       EXPECT_FALSE(d.drag_drop_enabled);
     }},
    {"MixedSpellingsOfDifferentKeys", R"({"minWidth":1,"min-height":2})", "",
     [](const WindowDescription& d) {
       // The spelling is chosen per key, not per object. Mixing is an error only when both
       // spellings name the same key, as the duplicate rows further down expect.
       EXPECT_EQ(d.min_width, 1);
       EXPECT_EQ(d.min_height, 2);
     }},
    {"LabelReadAsWritten", R"({"label":"settings"})", "",
     [](const WindowDescription& d) { EXPECT_EQ(d.label, "settings"); }},
    {"AnyJsonNumberForSizes", R"({"width":4.12e2,"height":-0.5,"x":-3,"max-width":18446744073709551615})", "",
     [](const WindowDescription& d) {
       // Exponent notation must give the plain number: 4.12e2 is 4.12 times 100, hence 412.
       EXPECT_EQ(d.width, 412);
       // A negative height is accepted as written, so the parser checks the type of a size here
       // and not its range.
       EXPECT_EQ(d.height, -0.5);
       EXPECT_EQ(d.x, -3);
       // The input is 2^64 - 1, which a double cannot hold exactly. The literal here rounds to
       // 2^64, so the row expects a large integer to be converted with rounding and not refused or
       // wrapped.
       EXPECT_EQ(d.max_width, 18446744073709551615.0);
     }},
    {"NullableKeysTakeNull",
     R"({"userAgent":null,"x":null,"y":null,"theme":null,"minWidth":null,"maxHeight":null,"tabbingIdentifier":null,)"
     R"("parent":null,"proxyUrl":null,"windowClassname":null,"additionalBrowserArgs":null,"shadow":null,)"
     R"("preventOverflow":null,"trafficLightPosition":null,"windowEffects":null,"backgroundColor":null,)"
     R"("backgroundThrottling":null})", "",
     [](const WindowDescription& d) { EXPECT_EQ(d, WindowDescription{}); }},
    {"NullAfterValueClears", R"({"theme":null,"user-agent":null})", "",
     [](const WindowDescription& d) { EXPECT_FALSE(d.theme); EXPECT_FALSE(d.user_agent); }},
    {"ThemeLight", R"({"theme":"Light"})", "", [](const WindowDescription& d) { EXPECT_EQ(d.theme, Theme::light); }},
    {"ThemeLowerCaseDark", R"({"theme":"dark"})", "", [](const WindowDescription& d) { EXPECT_EQ(d.theme, Theme::dark); }},
    {"ProxySocks5Ipv4", R"({"proxyUrl":"socks5://127.0.0.1:1080"})", "",
     [](const WindowDescription& d) { EXPECT_EQ(d.proxy_url, "socks5://127.0.0.1:1080"); }},
    {"ProxyHttpIpv6SlashUpperScheme", R"({"proxyUrl":"HTTP://[::1]:65535/"})", "",
     [](const WindowDescription& d) { EXPECT_EQ(d.proxy_url, "HTTP://[::1]:65535/"); }},
    {"PreventOverflowMargin", R"({"preventOverflow":{"width":10,"height":20.5}})", "",
     [](const WindowDescription& d) { EXPECT_EQ(d.prevent_overflow, (Json{{"width", 10}, {"height", 20.5}})); }},
    {"BackgroundColorRgb", R"({"backgroundColor":[0,128,255]})", "",
     [](const WindowDescription& d) { EXPECT_EQ(d.background_color, (Json{0, 128, 255})); }},
    {"BackgroundColorRgba", R"({"backgroundColor":[0,128,255,0]})", "",
     [](const WindowDescription& d) { EXPECT_EQ(d.background_color.size(), 4U); }},
    {"BackgroundColorHexWithAlpha", R"({"backgroundColor":"#A0b1C2ff"})", "",
     [](const WindowDescription& d) { EXPECT_EQ(d.background_color, "#A0b1C2ff"); }},
    {"WindowEffectsFull", R"({"windowEffects":{"effects":["mica","blur"],"state":"active","radius":4,"color":[1,2,3]}})", "",
     [](const WindowDescription& d) { EXPECT_EQ(d.window_effects["radius"], 4); }},
    {"LeadingWhiteSpace", " \t\r\n{}", ""},
    {"TrailingSpace", "{} ", ""},
    {"TrailingTab", "{}\t", ""},
    {"TrailingLineFeed", "{}\n", ""},
    {"TrailingCarriageReturn", "{}\r", ""},
    {"TrailingMixedWhiteSpace", "{} \t\r\n \n", ""},

    // Unknown keys, including near misses of known ones.
    {"UnknownKey", R"({"title":"T","colour":"red"})", "unknown key `colour`"},
    {"SnakeCaseKey", R"({"min_width":1})", "unknown key `min_width`"},
    {"LowerCaseRunTogether", R"({"minwidth":1})", "unknown key `minwidth`"},
    {"PascalCaseKey", R"({"MinWidth":1})", "unknown key `MinWidth`"},
    {"KebabWithCapital", R"({"min-Width":1})", "unknown key `min-Width`"},
    {"KebabOfSingleWord", R"({"dev-tools":true})", "unknown key `dev-tools`"},
    {"TrailingHyphen", R"({"min-width-":1})", "unknown key `min-width-`"},
    {"KeyWithNul", "{\"title\\u0000\":\"T\"}", "unknown key"},

    // Wrong types.
    {"StringKeyGetsNumber", R"({"title":5})", "invalid type for key `title`: expected a string"},
    {"StringKeyGetsNull", R"({"url":null})", "invalid type for key `url`: expected a string"},
    {"BoolKeyGetsString", R"({"visible":"false"})", "invalid type for key `visible`: expected a boolean"},
    {"BoolKeyGetsNumber", R"({"drag-drop-enabled":0})", "invalid type for key `drag-drop-enabled`: expected a boolean"},
    {"BoolKeyGetsNull", R"({"resizable":null})", "invalid type for key `resizable`: expected a boolean"},
    {"NumberKeyGetsString", R"({"minWidth":"400"})", "invalid type for key `minWidth`: expected a number"},
    {"NumberKeyGetsBool", R"({"width":true})", "invalid type for key `width`: expected a number"},
    {"NumberKeyGetsNull", R"({"height":null})", "invalid type for key `height`: expected a number"},
    {"NullableStringGetsNumber", R"({"parent":1})", "invalid type for key `parent`: expected a string or null"},
    {"NullableStringGetsBool", R"({"tabbing-identifier":false})", "`tabbing-identifier`: expected a string or null"},
    {"NullableNumberGetsString", R"({"x":"1"})", "invalid type for key `x`: expected a number or null"},
    {"NullableBoolGetsString", R"({"shadow":"no"})", "invalid type for key `shadow`: expected a boolean or null"},
    {"ThemeGetsNumber", R"({"theme":1})", "invalid type for key `theme`"},
    {"ThemeUnknownName", R"({"theme":"Blue"})", "invalid value for key `theme`"},
    {"ThemeShouting", R"({"theme":"DARK"})", "invalid value for key `theme`"},

    // Proxy addresses.
    {"ProxyGetsNumber", R"({"proxyUrl":8080})", "invalid type for key `proxyUrl`"},
    {"ProxyOtherScheme", R"({"proxyUrl":"https://proxy:8080"})", "invalid value for key `proxyUrl`"},
    {"ProxySocks4", R"({"proxy-url":"socks4://proxy:1080"})", "invalid value for key `proxy-url`"},
    {"ProxyNoPort", R"({"proxyUrl":"http://proxy"})", "invalid value for key `proxyUrl`"},
    {"ProxyEmptyPort", R"({"proxyUrl":"http://proxy:"})", "invalid value for key `proxyUrl`"},
    {"ProxyNoHost", R"({"proxyUrl":"http://:8080"})", "invalid value for key `proxyUrl`"},
    {"ProxyPortZero", R"({"proxyUrl":"http://proxy:0"})", "invalid value for key `proxyUrl`"},
    {"ProxyPortTooLarge", R"({"proxyUrl":"http://proxy:65536"})", "invalid value for key `proxyUrl`"},
    {"ProxyPortNotDigits", R"({"proxyUrl":"http://proxy:80a"})", "invalid value for key `proxyUrl`"},
    {"ProxyCredentials", R"({"proxyUrl":"http://user:pw@proxy:8080"})", "invalid value for key `proxyUrl`"},
    {"ProxyPath", R"({"proxyUrl":"http://proxy:8080/path"})", "invalid value for key `proxyUrl`"},
    {"ProxyEmptyIpv6", R"({"proxyUrl":"http://[]:8080"})", "invalid value for key `proxyUrl`"},
    {"ProxyNoScheme", R"({"proxyUrl":"proxy:8080"})", "invalid value for key `proxyUrl`"},

    // Shapes of the keys kept for other platforms.
    {"PreventOverflowString", R"({"preventOverflow":"yes"})", "invalid value for key `preventOverflow`"},
    {"PreventOverflowHalfMargin", R"({"preventOverflow":{"width":1}})", "invalid value for key `preventOverflow`"},
    {"PreventOverflowMarginString", R"({"preventOverflow":{"width":"1","height":2}})", "invalid value for key `preventOverflow`"},
    {"PreventOverflowExtraMember", R"({"preventOverflow":{"width":1,"height":2,"depth":3}})", "invalid value for key `preventOverflow`"},
    {"TrafficLightArray", R"({"trafficLightPosition":[1,2]})", "invalid value for key `trafficLightPosition`"},
    {"TrafficLightMissingY", R"({"traffic-light-position":{"x":1}})", "invalid value for key `traffic-light-position`"},
    {"ColorTwoBytes", R"({"backgroundColor":[1,2]})", "invalid value for key `backgroundColor`"},
    {"ColorFiveBytes", R"({"backgroundColor":[1,2,3,4,5]})", "invalid value for key `backgroundColor`"},
    {"ColorByteTooLarge", R"({"backgroundColor":[256,0,0]})", "invalid value for key `backgroundColor`"},
    {"ColorByteNegative", R"({"backgroundColor":[-1,0,0]})", "invalid value for key `backgroundColor`"},
    {"ColorByteFraction", R"({"backgroundColor":[1.5,0,0]})", "invalid value for key `backgroundColor`"},
    {"ColorHexShort", R"({"backgroundColor":"#12345"})", "invalid value for key `backgroundColor`"},
    {"ColorHexSevenDigits", R"({"backgroundColor":"#1234567"})", "invalid value for key `backgroundColor`"},
    {"ColorHexNotHex", R"({"backgroundColor":"#gg0000"})", "invalid value for key `backgroundColor`"},
    {"ColorHexWithoutHash", R"({"backgroundColor":"1020304"})", "invalid value for key `backgroundColor`"},
    {"ColorName", R"({"background-color":"red"})", "invalid value for key `background-color`"},
    {"ColorBool", R"({"backgroundColor":true})", "invalid value for key `backgroundColor`"},
    {"EffectsArray", R"({"windowEffects":["blur"]})", "invalid value for key `windowEffects`"},
    {"EffectsMissing", R"({"windowEffects":{"state":"active"}})", "invalid value for key `windowEffects`"},
    {"EffectsNotStrings", R"({"windowEffects":{"effects":[1]}})", "invalid value for key `windowEffects`"},
    {"EffectsBadColor", R"({"windowEffects":{"effects":[],"color":"red"}})", "invalid value for key `windowEffects`"},
    {"EffectsUnknownMember", R"({"windowEffects":{"effects":[],"blur":1}})", "invalid value for key `windowEffects`"},
    {"EffectsUnknownNullMember", R"({"windowEffects":{"effects":[],"blur":null}})", "invalid value for key `windowEffects`"},
    {"ThrottlingUnknownPolicy", R"({"backgroundThrottling":"never"})", "invalid value for key `backgroundThrottling`"},
    {"ThrottlingBool", R"({"backgroundThrottling":false})", "invalid type for key `backgroundThrottling`"},

    // Keys given twice.
    {"DuplicateCamelThenKebab", R"({"minWidth":400,"min-width":500})", "duplicate key `min-width`"},
    {"DuplicateKebabThenCamel", R"({"user-agent":"a","userAgent":"b"})", "duplicate key `userAgent`"},
    {"DuplicateSameSpelling", R"({"title":"a","title":"b"})", "duplicate key `title`"},

    // Not an object, or more than one.
    {"Array", R"([{"title":"T"}])", "expected a JSON object"},
    {"Null", "null", "expected a JSON object"},
    {"String", R"("main")", "expected a JSON object"},
    {"Number", "412", "expected a JSON object"},

    // Text around the object.
    {"TrailingText", "{}x", "invalid window description"},
    {"SecondObject", "{} {}", "invalid window description"},
    {"TrailingVerticalTab", "{}\v", "invalid window description"},
    {"TrailingFormFeed", "{}\f", "invalid window description"},
    {"TrailingNoBreakSpace", "{}\xC2\xA0", "invalid window description"},
    {"TrailingNul", std::string("{}\0", 3), "NUL"},
    {"TextAfterNul", std::string("{}\0garbage", 10), "NUL"},
    {"ByteOrderMark", bom() + "{}", "byte order mark"},
    {"ByteOrderMarkAfterSpace", " " + bom() + "{}", "invalid window description"},
    {"LineCommentAfter", "{} // window", "invalid window description"},
    {"BlockCommentBefore", "/* window */{}", "invalid window description"},
    {"CommentInside", R"({"width":412 /* px */})", "invalid window description"},

    // Not JSON.
    {"Empty", "", "invalid window description"},
    {"OnlyWhiteSpace", " \n", "invalid window description"},
    {"Unclosed", R"({"title":"T")", "invalid window description"},
    {"MissingValue", R"({"width":})", "invalid window description"},
    {"TrailingComma", R"({"width":1,})", "invalid window description"},
    {"SingleQuotes", "{'width':1}", "invalid window description"},
    {"NaN", R"({"width":NaN})", "invalid window description"},
    {"NumberOverflow", R"({"width":1e400})", "invalid window description"},
    {"InvalidUtf8", "{\"title\":\"\xFF\"}", "invalid window description"},
};
// clang-format on

class WindowDescriptionText : public testing::TestWithParam<TextCase> {};

// Takes one of two paths per row: accepted texts are parsed and optionally inspected, the others
// must throw an error that contains the given part.
TEST_P(WindowDescriptionText, ParsesOrFailsWithItsMessage) {
  const auto& c = GetParam();
  // Tests the row's own expectation, not the outcome of a parse, so a row with a forgotten error
  // text would be run as one that must be accepted.
  if (c.error.empty()) {
    // An exception is not caught on this path. It leaves the test body and GoogleTest reports it
    // as a failure of this row.
    const auto description = pelto::parse_window_description(c.text);
    if (c.check != nullptr) c.check(description);
    return;
  }
  try {
    // Only pelto::Error is caught below, so an exception straight from the JSON library would also
    // fail the row. That makes the rows with broken JSON a check that library errors are turned
    // into the project's own type.
    pelto::parse_window_description(c.text);
    // Reached only when the parser returned normally. FAIL records a fatal failure and leaves the
    // function, so the error comparison is not reached.
    FAIL() << "accepted, expected an error containing: " << c.error;
  } catch (const pelto::Error& e) {
    // A substring search, so a row may give just the decisive part: "NUL" or "unknown key" is
    // enough, while other rows spell out the key and the expected type. The actual message is
    // printed on a mismatch.
    EXPECT_NE(std::string_view(e.what()).find(c.error), std::string_view::npos) << e.what();
  }
}

// Turns each row into a test of its own, so one failing text does not stop the others and a single
// row can be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Cases, WindowDescriptionText, testing::ValuesIn(kTextCases),
                         [](const testing::TestParamInfo<TextCase>& param_info) {
                           // Replaces the default index in the test name with the row's name. A
                           // row such as NaN then appears as
                           // Cases/WindowDescriptionText.ParsesOrFailsWithItsMessage/NaN and keeps
                           // that name when rows are inserted before it.
                           return param_info.param.name;
                         });

// The description the program ships, with its start address filled in as the build does.
class ShippedWindowDescription : public testing::Test {
 protected:
  // Used both for the replacement in the text and for the expected url, so the two cannot drift
  // apart.
  static constexpr std::string_view kStartUrl = "https://m.quenlo.com/#/";

  // Runs before each test on a new fixture object. A failed ASSERT in here makes GoogleTest skip
  // the test body, so the tests can rely on text_ being filled.
  void SetUp() override {
    // Climbs three levels from the data directory to the root: /src/tests/unit/data would give
    // /src. A trailing slash in the macro would use up one of the three steps, and moving the data
    // directory changes the number needed.
    const auto source_root = std::filesystem::path(TEST_DATA_DIR).parent_path().parent_path().parent_path();
    // Binary mode keeps line endings as they are on disk. In text mode Windows would turn a
    // carriage return and line feed into one character, and the search for "\r\n" characters would
    // see less than the file holds.
    std::ifstream file(source_root / "app" / "config" / "window.json.in", std::ios::binary);
    ASSERT_TRUE(file) << "cannot open window.json.in under " << source_root;
    // Stream buffer iterators copy each byte, white space included. Formatted reading with >>
    // would drop exactly the spaces and line breaks that the tests look at.
    text_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    const std::string placeholder = "@QUENLO_START_URL@";
    const auto at = text_.find(placeholder);
    // Stops here if the template lost its placeholder, because replace() with npos as its position
    // would throw std::out_of_range.
    ASSERT_NE(at, std::string::npos);
    // Replaces the first occurrence only. The address goes in unescaped between the quotes of the
    // template, so it must hold no quote or backslash.
    text_.replace(at, placeholder.size(), kStartUrl);
  }

  // The template's text after the replacement, set up anew for each test.
  std::string text_;
};

// Looks at the text itself, because the parsed record keeps neither line breaks nor the order of
// keys.
TEST_F(ShippedWindowDescription, IsOneLineWithTheKeysInOrder) {
  // Even a single line feed at the end of the file fails this, although the parser would accept it
  // as trailing white space.
  EXPECT_EQ(text_.find_first_of("\r\n"), std::string::npos);

  // clang-format off
  const std::vector<std::string> expected_keys = {
      "label", "title", "url", "userAgent", "width",
      "height", "theme", "resizable", "fullscreen", "maximized",
      "minWidth", "minHeight", "maxWidth", "maxHeight", "decorations",
      "transparent", "titleBarStyle", "visible", "focus", "closable",
      "minimizable", "maximizable", "alwaysOnTop", "alwaysOnBottom", "center",
      "skipTaskbar", "tabbingIdentifier", "parent", "dragDropEnabled", "browserExtensionsEnabled",
      "devtools", "contentProtected", "hiddenTitle", "incognito", "proxyUrl",
      "useHttpsScheme", "zoomHotkeysEnabled", "acceptFirstMouse", "create",
  };
  // clang-format on
  std::vector<std::string> keys;
  // The ordered variant keeps members in the order of the text. Plain nlohmann::json sorts its
  // keys, so `alwaysOnBottom` would come first there whatever the file says.
  const auto parsed = nlohmann::ordered_json::parse(text_);
  for (const auto& item : parsed.items()) keys.push_back(item.key());
  // Comparing the full lists finds a missing or an added key as well as a moved one.
  EXPECT_EQ(keys, expected_keys);
}

TEST_F(ShippedWindowDescription, ParsesToTheListedValues) {
  // Starts from the defaults, so keys that the template does not list, such as `x`, `y` and
  // `shadow`, are expected to keep theirs.
  WindowDescription expected;
  // Each listed key is set here, even where the value may equal the default. The expectation then
  // states what the file says and does not shift when a default changes.
  expected.label = "main";
  expected.title = "Quenlo";
  expected.url = kStartUrl;
  // The two literals are joined by the compiler, so the space at the end of the first one is part
  // of the value.
  expected.user_agent =
      "Mozilla/5.0 (Linux; Android 14; Pixel 6) AppleWebKit/537.36 (KHTML, like Gecko) "
      "Chrome/130.0.0.0 Mobile Safari/537.36";
  // The start size of 412 by 628 lies inside the limits set further down, which run from 400 by
  // 300 to 1920 by 1080.
  expected.width = 412;
  expected.height = 628;
  // An empty optional is what a JSON null leaves behind, the same as for a key that is not there.
  expected.theme = std::nullopt;
  expected.resizable = true;
  expected.fullscreen = false;
  expected.maximized = false;
  expected.min_width = 400;
  expected.min_height = 300;
  expected.max_width = 1920;
  expected.max_height = 1080;
  expected.decorations = true;
  expected.transparent = false;
  expected.title_bar_style = "Visible";
  // Not the default: the key table above uses false as the value for `visible` that must differ
  // from it. The same goes for `create` at the end of this list.
  expected.visible = false;
  expected.focus = true;
  expected.closable = true;
  expected.minimizable = true;
  expected.maximizable = true;
  expected.always_on_top = false;
  expected.always_on_bottom = false;
  expected.center = false;
  expected.skip_taskbar = false;
  expected.tabbing_identifier = std::nullopt;
  expected.parent = std::nullopt;
  expected.drag_drop_enabled = true;
  expected.browser_extensions_enabled = false;
  expected.devtools = true;
  expected.content_protected = false;
  expected.hidden_title = false;
  expected.incognito = false;
  expected.proxy_url = std::nullopt;
  expected.use_https_scheme = false;
  expected.zoom_hotkeys_enabled = false;
  expected.accept_first_mouse = false;
  expected.create = false;

  // One comparison for the whole record, so an edit to the template has to be repeated here before
  // the test passes again.
  EXPECT_EQ(pelto::parse_window_description(text_), expected);
}

}  // namespace
