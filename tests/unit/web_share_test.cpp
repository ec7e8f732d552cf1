#include "core/bridge/web_share.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "core/permissions.hpp"
#include "core/url_scope.hpp"

namespace {

using pelto::SharedItem;

// The share data as the page's script hands it over: converted as the web converts it, the
// address already resolved by the engine (null when it did not parse).
TEST(WebShare, WhatMayBeShared) {
  const struct {
    const char* name;
    const char* data;
    const char* error;  // "" when it may be shared
    SharedItem item;
  } cases[] = {
      {"an address", R"({"url":"https://m.quenlo.com/t/1"})", "", {"", "", "https://m.quenlo.com/t/1"}},
      {"all three",
       R"({"title":"A post","text":"Look","url":"http://m.quenlo.com/"})",
       "",
       {"A post", "Look", "http://m.quenlo.com/"}},
      {"text alone", R"({"text":"Look"})", "", {"", "Look", ""}},
      {"an empty title is still something given", R"({"title":""})", "", {}},
      {"no files with an address is the address",
       R"({"url":"https://a.example/","files":0})",
       "",
       {"", "", "https://a.example/"}},
      {"unknown members are not looked at",
       R"({"url":"https://a.example/","colour":"red"})",
       "",
       {"", "", "https://a.example/"}},
      {"nothing", R"({})", "TypeError", {}},
      {"only unknown members", R"({"colour":"red"})", "TypeError", {}},
      {"an empty list of files alone", R"({"files":0})", "TypeError", {}},
      {"an address that did not parse", R"({"url":null})", "TypeError", {}},
      {"an address that did not parse, with a title", R"({"title":"A post","url":null})", "TypeError", {}},
      {"a file: address", R"({"url":"file:///etc/passwd"})", "TypeError", {}},
      {"a data: address", R"({"url":"data:text/plain,hi"})", "TypeError", {}},
      {"a javascript: address", R"j({"url":"javascript:alert(1)"})j", "TypeError", {}},
      {"a wss: address", R"({"url":"wss://a.example/"})", "TypeError", {}},
      {"a mailto: address", R"({"url":"mailto:someone@a.example"})", "TypeError", {}},
      {"an address that is not absolute (only a forged request sends one)",
       R"({"url":"/t/1"})",
       "TypeError",
       {}},
      {"http with no host", R"({"url":"http:/t/1"})", "TypeError", {}},
      {"files", R"({"url":"https://a.example/","files":2})", "NotAllowedError", {}},
      {"files alone", R"({"files":1})", "NotAllowedError", {}},
      {"an address not allowed, with files: the address is judged first",
       R"({"url":"file:///x","files":1})",
       "TypeError",
       {}},
      {"a member of another type", R"({"title":3,"url":"https://a.example/"})", "TypeError", {}},
      {"files that are not a count", R"({"url":"https://a.example/","files":"x"})", "TypeError", {}},
      {"no object", R"("https://a.example/")", "TypeError", {}},
      {"no JSON", R"({"url":)", "TypeError", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto check = pelto::check_share_data(c.data);
    EXPECT_EQ(check.error, c.error);
    EXPECT_EQ(check.item.has_value(), *c.error == '\0');
    if (check.item) {
      EXPECT_EQ(*check.item, c.item);
    }
    EXPECT_EQ(check.message.empty(), *c.error == '\0') << check.message;
  }
}

TEST(WebShare, TheVerdictKeepsWhatThePageGaveAndNothingElse) {
  EXPECT_EQ(pelto::share_data_verdict(R"({"title":"","url":"https://a.example/","files":0,"x":1})"),
            R"({"value":{"title":"","url":"https://a.example/"}})");
  EXPECT_EQ(pelto::share_data_verdict(R"({"files":1})"),
            R"({"error":"NotAllowedError","message":"Sharing files is not supported."})");
  // What the verdict gives the page is what the page sends the program, which judges it alike.
  const auto value =
      nlohmann::json::parse(pelto::share_data_verdict(R"({"text":"Look","url":"https://a.example/"})"));
  EXPECT_EQ(pelto::check_share_data(value["value"].dump()).item,
            (SharedItem{"", "Look", "https://a.example/"}));
}

TEST(WebShare, TheMailHasTheTitleAsSubjectAndTheAddressAsBody) {
  const struct {
    const char* name;
    SharedItem item;
    std::string email;
  } cases[] = {
      {"title and address",
       {"A post", "", "https://m.quenlo.com/t/1"},
       "mailto:?subject=A%20post&body=https%3A%2F%2Fm.quenlo.com%2Ft%2F1"},
      {"what a mail address gives a meaning to is encoded",
       {"Tom & Jerry? 100%", "", "https://a.example/?a=1&b=2#c"},
       "mailto:?subject=Tom%20%26%20Jerry%3F%20100%25&body=https%3A%2F%2Fa.example%2F%3Fa%3D1%26b%3D2%23c"},
      {"UTF-8 is encoded byte by byte",
       {"Grüße", "", "https://a.example/"},
       "mailto:?subject=Gr%C3%BC%C3%9Fe&body=https%3A%2F%2Fa.example%2F"},
      {"the text comes before the address, on a line of its own",
       {"", "Look at this", "https://a.example/"},
       "mailto:?body=Look%20at%20this%0D%0Ahttps%3A%2F%2Fa.example%2F"},
      {"the text's line breaks are CR LF whichever it used",
       {"", "a\nb\r\nc\rd", ""},
       "mailto:?body=a%0D%0Ab%0D%0Ac%0D%0Ad"},
      {"a subject stays one line",
       {"one\ntwo", "", "https://a.example/"},
       "mailto:?subject=one%20two&body=https%3A%2F%2Fa.example%2F"},
      {"a title alone", {"A post", "", ""}, "mailto:?subject=A%20post"},
      {"nothing to send", {"", "", ""}, ""},
      {"longer than a program's argument can be",
       {"", std::string(40 * 1024, '&'), "https://a.example/"},
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pelto::share_email(c.item), c.email);
  }
}

TEST(WebShare, TheSheetOffersWhatFitsTheItemAndTheBrowserOnlyWhereTheLinkScopeLetsIt) {
  const pelto::Scope scope{{nlohmann::json{{"url", "https://*"}}, nlohmann::json{{"url", "http://*"}}},
                           {nlohmann::json{{"url", "https://blocked.example/*"}}}};
  const auto link_scope = pelto::UrlScope::from_scopes({&scope});
  const struct {
    const char* name;
    SharedItem item;
    bool copy_link, copy_text, email, browser;
  } cases[] = {
      {"an address", {"A post", "", "https://m.quenlo.com/t/1"}, true, false, true, true},
      {"an address the scope refuses: no browser",
       {"", "", "https://blocked.example/x"},
       true,
       false,
       true,
       false},
      {"text alone is copied as text, and goes to no browser", {"", "Look", ""}, false, true, true, false},
      {"an empty title alone: nothing but the question", {}, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto choices = pelto::share_choices(c.item, link_scope);
    EXPECT_EQ(choices.copy_link, c.copy_link);
    EXPECT_EQ(choices.copy_text, c.copy_text);
    EXPECT_EQ(!choices.email.empty(), c.email);
    EXPECT_EQ(choices.browser, c.browser);
  }
  EXPECT_FALSE(pelto::share_choices({"", "", "https://a.example/"}, pelto::UrlScope{}).browser)
      << "an empty scope lets nothing out";
}

TEST(WebShare, ALineOfTheSheetIsShortAndOneLine) {
  const struct {
    const char* text;
    std::size_t limit;
    const char* line;
  } cases[] = {
      {"A post", 10, "A post"},
      {"A post", 6, "A post"},
      {"A long post", 6, "A long…"},
      {"Grüße aus Köln", 5, "Grüße…"},
      {"one\ntwo\tthree", 20, "one two three"},
      {"bad \xff byte", 20, "bad \xEF\xBF\xBD byte"},
      {"", 5, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(pelto::share_sheet_line(c.text, c.limit), c.line) << c.text;
}

}  // namespace
