/*
 * Checks who may call which command and which URLs may be opened. Both judges answer with no value
 * when a request is allowed and with the refusal text when it is not. Tests with Shipped in their
 * name run against the real permissions.json, read once and shared, so editing that file can break
 * them; the others build small sets of their own to try rules the shipped set does not use. In
 * both judges a denial beats a grant.
 */
#include "core/permissions.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "core/error.hpp"
#include "core/url_scope.hpp"

namespace {

using nlohmann::json;
using pelto::Caller;
using pelto::PermissionSet;
using pelto::UrlScope;

// Parsed on the first call and kept for the whole test program. If reading throws, the static
// stays uninitialised and the next call tries again, so each test that needs the file fails by
// itself with the same message.
const json& shipped_json() {
  static const json parsed = [] {
    // QUENLO_CONFIG_DIR must be a string literal set by the build, because it is joined to the
    // file name by placing the literals side by side.
    std::ifstream file(QUENLO_CONFIG_DIR "/permissions.json");
    if (!file) throw std::runtime_error("cannot read " QUENLO_CONFIG_DIR "/permissions.json");
    return json::parse(file);
  }();
  return parsed;
}

const PermissionSet& shipped() {
  static const PermissionSet set = PermissionSet::from_json(shipped_json());
  return set;
}

// The fields are window label, web view label, origin and the local flag, in that order. The flag
// decides whether a local grant can fit, not the origin text.
Caller local_page(std::string window = "main") {
  return {std::move(window), "main", "quenlo://localhost", true};
}

Caller remote_page(std::string origin = "https://m.quenlo.com") {
  return {"main", "main", std::move(origin), false};
}

// The shipped set --------------------------------------------------------------------------------

TEST(ShippedPermissions, GrantsExactlyTheEightySevenCommandsToLocalPagesOfMain) {
  const auto& allowed = shipped().allowed();
  EXPECT_EQ(allowed.size(), 87u);
  EXPECT_TRUE(shipped().denied().empty());
  for (const auto& [id, grants] : allowed) {
    SCOPED_TRACE(id);
    // Guards the reads of grants[0] below, and rules out a second grant that might widen a
    // command's reach.
    ASSERT_EQ(grants.size(), 1u);
    EXPECT_EQ(grants[0].windows, std::vector<std::string>{"main"});
    // An empty web view list sets no limit of its own, so the window label alone decides.
    EXPECT_TRUE(grants[0].webviews.empty());
    EXPECT_TRUE(std::holds_alternative<pelto::LocalContext>(grants[0].context));
    EXPECT_FALSE(grants[0].scope.has_value());
  }
}

TEST(ShippedPermissions, FamilyCountsMatchTheCommandTable) {
  // The numbers add up to the 87 commands counted above, so a new command needs both places
  // changed.
  const std::map<std::string, std::size_t> expected = {
      {"app", 4},  {"event", 4},     {"image", 5}, {"menu", 22},   {"opener", 2},
      {"path", 8}, {"resources", 1}, {"tray", 11}, {"webview", 4}, {"window", 26}};
  std::map<std::string, std::size_t> counted;
  for (const auto& [id, grants] : shipped().allowed()) ++counted[id.substr(0, id.find('.'))];
  EXPECT_EQ(counted, expected);
}

struct CallCase {
  const char* identifier;
  bool local;
  const char* window;
  bool allowed;
};

std::ostream& operator<<(std::ostream& out, const CallCase& c) {
  return out << c.identifier << (c.local ? " from a local page" : " from a remote page") << " in window "
             << c.window;
}

class ShippedCheck : public testing::TestWithParam<CallCase> {};

TEST_P(ShippedCheck, JudgesTheCall) {
  const CallCase& c = GetParam();
  // The remote caller is built by hand, because remote_page has its window fixed to main while a
  // row may name another.
  const Caller caller =
      c.local ? local_page(c.window) : Caller{c.window, "main", "https://m.quenlo.com", false};
  const auto refusal = shipped().check(c.identifier, caller);
  if (c.allowed) {
    EXPECT_EQ(refusal, std::nullopt);
  } else {
    EXPECT_EQ(refusal, "Command " + std::string(c.identifier) + " not allowed by ACL");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Calls, ShippedCheck,
    testing::Values(
        CallCase{"window.inner_size", true, "main", true}, CallCase{"window.set_size", true, "main", false},
        CallCase{"window.set_fullscreen", true, "main", false},
        CallCase{"window.inner_size", true, "other", false},
        CallCase{"window.inner_size", true, "main2", false},
        CallCase{"window.inner_size", false, "main", false}, CallCase{"opener.open_url", true, "main", true},
        CallCase{"opener.open_url", false, "main", false}, CallCase{"opener.open_path", true, "main", false},
        CallCase{"store.get", true, "main", false}, CallCase{"store.set", true, "main", false},
        CallCase{"app.hide", true, "main", false},
        // Granted: a later step fails it because no tray family is registered.
        CallCase{"tray.new", true, "main", true},
        // Identifiers are exact: no prefix, suffix or case variant slips through.
        CallCase{"window.inner_size_x", true, "main", false},
        CallCase{"Window.inner_size", true, "main", false}, CallCase{"inner_size", true, "main", false},
        CallCase{"", true, "main", false}));

TEST(ShippedPermissions, RefusesEveryCommandToRemoteAndUnknownOrigins) {
  // The second origin is the local one, but the caller is not flagged as local, so the text alone
  // must not earn it a local grant.
  for (const std::string origin : {"https://m.quenlo.com", "quenlo://localhost", "null", ""}) {
    for (const auto& [id, grants] : shipped().allowed()) {
      EXPECT_NE(shipped().check(id, remote_page(origin)), std::nullopt) << id << " from " << origin;
    }
  }
}

TEST(ShippedPermissions, RefusesEveryCommandToAnotherWindow) {
  for (const auto& [id, grants] : shipped().allowed()) {
    EXPECT_EQ(shipped().check(id, local_page("other")), "Command " + id + " not allowed by ACL");
  }
}

TEST(ShippedPermissions, OpenerScopeAllowsTheFourSchemesInOrder) {
  // scope() returns null for a key that is not there, as the "store" line below shows, so the
  // pointer is checked before it is read.
  const pelto::Scope* scope = shipped().scope("opener");
  ASSERT_NE(scope, nullptr);
  // Doubled braces around one pair make a JSON object, not an array. The vectors are compared in
  // order, so reordering the entries in the file fails the test.
  const std::vector<json> expected = {
      {{"url", "mailto:*"}}, {{"url", "tel:*"}}, {{"url", "http://*"}}, {{"url", "https://*"}}};
  EXPECT_EQ(scope->allow, expected);
  EXPECT_TRUE(scope->deny.empty());
  EXPECT_EQ(shipped().scope("store"), nullptr);
}

// The judge on its own sets ----------------------------------------------------------------------

PermissionSet judge_fixture() {
  // Each command tries one kind of grant: a window glob, a web view label alone, a remote origin
  // glob, a URL pattern next to a local grant, any remote origin, and an open local grant with a
  // denial on top.
  return PermissionSet::from_json(json::parse(R"({
    "allowed": {
      "window.title":  [{ "windows": ["main-*"], "context": "local" }],
      "window.theme":  [{ "webviews": ["panel"], "context": "local" }],
      "event.emit":    [{ "windows": ["main"], "context": { "remote": "https://*.quenlo.com" } }],
      "event.listen":  [{ "windows": ["main"], "context": { "remote": "https://m.quenlo.com/*" } },
                        { "windows": ["main"], "context": "local" }],
      "event.unlisten": [{ "windows": ["main"], "context": { "remote": "*" } }],
      "app.version":   [{ "windows": ["*"], "context": "local" }]
    },
    "denied": {
      "app.version":   [{ "windows": ["locked"], "context": "local" }]
    }
  })"));
}

struct JudgeCase {
  const char* name;
  const char* identifier;
  Caller caller;
  bool allowed;
};

std::ostream& operator<<(std::ostream& out, const JudgeCase& c) { return out << c.name; }

class PermissionJudge : public testing::TestWithParam<JudgeCase> {};

TEST_P(PermissionJudge, DecidesTheCall) {
  const JudgeCase& c = GetParam();
  const auto refusal = judge_fixture().check(c.identifier, c.caller);
  // A value means refusal, so it is negated to compare with `allowed`; the refusal text is printed
  // if they differ.
  EXPECT_EQ(!refusal.has_value(), c.allowed) << refusal.value_or("allowed");
}

// The pattern main-* needs the hyphen, so main-2 fits and main does not. A matching origin does
// not give a remote grant to a page flagged local, and an origin of "null" does not fit even the
// pattern *.
INSTANTIATE_TEST_SUITE_P(
    Grants, PermissionJudge,
    testing::Values(
        JudgeCase{"window glob matches", "window.title", {"main-2", "x", "", true}, true},
        JudgeCase{"window glob misses", "window.title", {"main", "x", "", true}, false},
        JudgeCase{"web view label alone suffices", "window.theme", {"any", "panel", "", true}, true},
        JudgeCase{"web view label misses", "window.theme", {"any", "main", "", true}, false},
        JudgeCase{"remote grant, matching origin",
                  "event.emit",
                  {"main", "main", "https://m.quenlo.com", false},
                  true},
        JudgeCase{"remote grant, other origin",
                  "event.emit",
                  {"main", "main", "https://evil.example", false},
                  false},
        JudgeCase{"remote grant, scheme differs",
                  "event.emit",
                  {"main", "main", "http://m.quenlo.com", false},
                  false},
        JudgeCase{"remote grant never fits a local page",
                  "event.emit",
                  {"main", "main", "https://m.quenlo.com", true},
                  false},
        JudgeCase{"remote grant, unknown origin", "event.emit", {"main", "main", "null", false}, false},
        JudgeCase{"remote grant, missing origin", "event.emit", {"main", "main", "", false}, false},
        // An unknown origin is no origin at all, not the text "null".
        JudgeCase{"any-origin grant, real origin",
                  "event.unlisten",
                  {"main", "main", "https://a.example", false},
                  true},
        JudgeCase{
            "any-origin grant, unknown origin", "event.unlisten", {"main", "main", "null", false}, false},
        JudgeCase{"any-origin grant, missing origin", "event.unlisten", {"main", "main", "", false}, false},
        JudgeCase{"remote pattern written as a URL fits the origin",
                  "event.listen",
                  {"main", "main", "https://m.quenlo.com", false},
                  true},
        JudgeCase{"second grant fits", "event.listen", {"main", "main", "quenlo://localhost", true}, true},
        JudgeCase{"allowed where no denial fits", "app.version", {"main", "x", "", true}, true},
        JudgeCase{"denial fits and wins", "app.version", {"locked", "x", "", true}, false}));

TEST(PermissionJudge, DenialWinsOverAnAllowingGrantOfTheSameCaller) {
  // The grant names the exact window and the denial just a glob, and the denial still wins: the
  // closer match has no precedence.
  const auto set = PermissionSet::from_json(json::parse(R"({
    "allowed": { "window.title": [{ "windows": ["main"], "context": "local" }] },
    "denied":  { "window.title": [{ "windows": ["*"], "context": "local" }] }
  })"));
  EXPECT_EQ(set.check("window.title", local_page()), "Command window.title not allowed by ACL");
}

TEST(PermissionSetParsing, ReadsScopesAndScopeKeys) {
  const auto set = PermissionSet::from_json(json::parse(R"({
    "allowed": { "opener.open_url": [{ "windows": ["main"], "context": "local", "scope": "mail-only" }] },
    "scopes": { "mail-only": { "allow": [{ "url": "mailto:*" }] } }
  })"));
  // The grant keeps the key, and the entries behind it are looked up with scope(). A key without
  // such an entry is refused while parsing, as a row of the malformed sets below shows.
  EXPECT_EQ(set.allowed().at("opener.open_url").at(0).scope, "mail-only");
  ASSERT_NE(set.scope("mail-only"), nullptr);
  EXPECT_EQ(set.scope("mail-only")->allow.size(), 1u);
  EXPECT_TRUE(set.scope("mail-only")->deny.empty());
}

class MalformedPermissionSet : public testing::TestWithParam<const char*> {};

TEST_P(MalformedPermissionSet, IsRejected) {
  // The text must be valid JSON with a wrong shape. A typo in it would make the parser throw its
  // own exception type instead of pelto::Error, and the test would fail.
  EXPECT_THROW(PermissionSet::from_json(json::parse(GetParam())), pelto::Error);
}

// Unknown keys are errors even next to valid ones: a grant with a stray "window" key beside
// "windows" is refused rather than read without it. A grant also has to list at least one window
// or web view, and an identifier needs text on both sides of its dot.
INSTANTIATE_TEST_SUITE_P(
    Shapes, MalformedPermissionSet,
    testing::Values(
        R"([])", R"({"allow": {}})", R"({"allowed": []})",
        R"({"allowed": {"window.title": {"windows": ["main"], "context": "local"}}})",
        R"({"allowed": {"title": [{"windows": ["main"], "context": "local"}]}})",
        R"({"allowed": {".title": [{"windows": ["main"], "context": "local"}]}})",
        R"({"allowed": {"window.": [{"windows": ["main"], "context": "local"}]}})",
        R"({"allowed": {"window.title": ["main"]}})",
        R"({"allowed": {"window.title": [{"windows": "main", "context": "local"}]}})",
        R"({"allowed": {"window.title": [{"windows": [1], "context": "local"}]}})",
        R"({"allowed": {"window.title": [{"windows": ["main"]}]}})",
        R"({"allowed": {"window.title": [{"windows": ["main"], "context": "remote"}]}})",
        R"({"allowed": {"window.title": [{"windows": ["main"], "context": {"remote": 1}}]}})",
        R"({"allowed": {"window.title": [{"windows": ["main"], "context": {"local": true}}]}})",
        R"({"allowed": {"window.title": [{"context": "local"}]}})",
        R"({"allowed": {"window.title": [{"windows": [], "webviews": [], "context": "local"}]}})",
        R"({"allowed": {"window.title": [{"windows": ["main"], "context": "local", "window": ["x"]}]}})",
        R"({"allowed": {"window.title": [{"windows": ["main"], "context": "local", "scope": "none"}]}})",
        R"({"allowed": {"window.title": [{"windows": ["main"], "context": "local", "scope": 3}]}})",
        R"({"denied": {"window.title": [{"windows": ["main"]}]}})", R"({"scopes": []})",
        R"({"scopes": {"opener": {"allow": ["mailto:*"]}}})", R"({"scopes": {"opener": {"allowed": []}}})"));

// URL scope ---------------------------------------------------------------------------------------

struct OpenCase {
  const char* url;
  // Without a value the call names no program, which is a different request from naming one: the
  // same URL can be allowed alone and refused with a program.
  std::optional<const char*> program;
  std::optional<const char*> refusal;  // nullopt: opened
};

std::ostream& operator<<(std::ostream& out, const OpenCase& c) {
  return out << c.url << (c.program ? std::string(" with ") + *c.program : std::string());
}

// Shared by both URL suites. The whole refusal text is compared, with the program's name added
// after the URL when one was given.
void expect_judged(const UrlScope& scope, const OpenCase& c) {
  const std::optional<std::string_view> program =
      c.program ? std::optional<std::string_view>(*c.program) : std::nullopt;
  const auto refusal = scope.check(c.url, program);
  if (c.refusal) {
    EXPECT_EQ(refusal, std::string(*c.refusal));
  } else {
    EXPECT_EQ(refusal, std::nullopt);
  }
}

class ShippedUrlScope : public testing::TestWithParam<OpenCase> {};

TEST_P(ShippedUrlScope, JudgesTheUrl) {
  // from_scopes accepts a null pointer, so if the opener scope went missing, the rows that expect
  // an opened URL would fail with a refusal instead of crashing.
  expect_judged(UrlScope::from_scopes({shipped().scope("opener")}), GetParam());
}

// URLs are matched as given, with no trimming or lower-casing, so a space in front or capitals in
// the scheme lead to a refusal.
INSTANTIATE_TEST_SUITE_P(
    Urls, ShippedUrlScope,
    testing::Values(OpenCase{"mailto:someone@example.org", {}, {}}, OpenCase{"tel:+358401234567", {}, {}},
                    OpenCase{"http://example.org/", {}, {}},
                    OpenCase{"https://example.org/a/b?c=d#e", {}, {}},
                    OpenCase{"ftp://x", {}, "Not allowed to open url ftp://x"},
                    OpenCase{"file:///etc/passwd", {}, "Not allowed to open url file:///etc/passwd"},
                    OpenCase{"javascript:alert(1)", {}, "Not allowed to open url javascript:alert(1)"},
                    // Case-sensitive, as the URL parser writes schemes in lower case.
                    OpenCase{"HTTPS://example.org/", {}, "Not allowed to open url HTTPS://example.org/"},
                    OpenCase{" https://example.org/", {}, "Not allowed to open url  https://example.org/"},
                    OpenCase{"", {}, "Not allowed to open url "},
                    // The shipped entries name no program, so naming one is refused.
                    OpenCase{"https://example.org/", "prog",
                             "Not allowed to open url https://example.org/ with prog"},
                    OpenCase{"mailto:a@b", "", "Not allowed to open url mailto:a@b with "}));

class CustomUrlScope : public testing::TestWithParam<OpenCase> {};

TEST_P(CustomUrlScope, JudgesTheUrl) {
  // The first list allows, the second denies. An entry without a program fits calls that name
  // none, a string fits that program alone, and true fits calls with or without one. So mailto
  // opens either way, the docs pattern opens with viewer, and the second deny entry is aimed at
  // bad.
  const pelto::Scope family{
      {json{{"url", "https://*"}}, json{{"url", "https://docs.example/v?/[a-c]*"}, {"program", "viewer"}},
       json{{"url", "mailto:*"}, {"program", true}}},
      {json{{"url", "https://*.blocked.example/*"}}, json{{"url", "https://*"}, {"program", "bad"}}}};
  // A program of false behaves like no program entry at all: tel opens alone and is refused with
  // dialer.
  const pelto::Scope command{{json{{"url", "tel:*"}, {"program", false}}},
                             {json{{"url", "https://*/secret/*"}, {"program", true}}}};
  // The lists of both scopes are judged together and the null is skipped. The family's entry for
  // https URLs would allow a page under /secret/, but the command's deny entry refuses it.
  expect_judged(UrlScope::from_scopes({&command, nullptr, &family}), GetParam());
}

// The deny pattern *.blocked.example needs a dot before the name, so the www host is refused and
// the bare one opens. For viewer, v2/api fits v?/[a-c]*, while v10 has one character too many and
// zeta starts outside a to c.
INSTANTIATE_TEST_SUITE_P(
    Entries, CustomUrlScope,
    testing::Values(
        OpenCase{"https://a.example/x/y/z", {}, {}},
        // A deny entry beats an allow entry that also matches.
        OpenCase{"https://www.blocked.example/page",
                 {},
                 "Not allowed to open url https://www.blocked.example/page"},
        OpenCase{"https://blocked.example/page", {}, {}},
        // "*" runs across "/"; the deny entry applies with or without a program.
        OpenCase{"https://a.example/x/secret/y", {}, "Not allowed to open url https://a.example/x/secret/y"},
        OpenCase{"https://a.example/x/secret/y", "viewer",
                 "Not allowed to open url https://a.example/x/secret/y with viewer"},
        // A named program matches only that program; "?" and classes take one character each.
        OpenCase{"https://docs.example/v2/api", "viewer", {}},
        OpenCase{"https://docs.example/v2/api", "other",
                 "Not allowed to open url https://docs.example/v2/api with other"},
        OpenCase{"https://docs.example/v2/zeta", "viewer",
                 "Not allowed to open url https://docs.example/v2/zeta with viewer"},
        OpenCase{"https://docs.example/v10/api", "viewer",
                 "Not allowed to open url https://docs.example/v10/api with viewer"},
        // A program-any deny entry refuses only its program.
        OpenCase{"https://a.example/", "bad", "Not allowed to open url https://a.example/ with bad"},
        OpenCase{"mailto:a@b", {}, {}}, OpenCase{"mailto:a@b", "mailer", {}},
        // Command-level entries count as much as the family's.
        OpenCase{"tel:123", {}, {}},
        OpenCase{"tel:123", "dialer", "Not allowed to open url tel:123 with dialer"}));

TEST(UrlScopeParsing, RejectsMalformedEntries) {
  // Wrong in turn: no url, a url that is not text, a program that is neither text nor a boolean,
  // and an unknown key.
  for (const char* text :
       {R"({})", R"({"url": 1})", R"({"url": "x", "program": 2})", R"({"url": "x", "app": "y"})"}) {
    const pelto::Scope scope{{json::parse(text)}, {}};
    EXPECT_THROW(UrlScope::from_scopes({&scope}), pelto::Error) << text;
  }
}

TEST(UrlScopeParsing, EmptyScopeRefusesEverything) {
  // Nothing is open by default: with no allow entry, even a plain https URL is refused.
  EXPECT_EQ(UrlScope::from_scopes({nullptr}).check("https://a.example/", std::nullopt),
            "Not allowed to open url https://a.example/");
}

}  // namespace
