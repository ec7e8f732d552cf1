#include "core/host_display.hpp"

#include <gtest/gtest.h>

namespace {

TEST(HostDisplay, InternationalNamesShowInUnicodeUnlessTheyCouldPassForAnother) {
  const struct {
    const char* host;
    const char* shown;
  } cases[] = {
      {"quenlo.com", "quenlo.com"},
      {"127.0.0.1", "127.0.0.1"},
      // One script per label.
      {"xn--bcher-kva.example", "bücher.example"},
      {"www.xn--mnchen-3ya.de", "www.münchen.de"},
      {"xn--e1afmkfd.xn--p1ai", "пример.рф"},
      {"xn--hxargifdar.example", "ελληνικά.example"},
      {"xn--3e0bk47br7k.example", "한국어.example"},
      // Japanese mixes Han, Hiragana and Katakana.
      {"xn--wgv71a119e.jp", "日本語.jp"},
      {"xn--eckwd4c7cu47r2wf.jp", "ドメイン名例.jp"},
      {"xn--r8jz45g.jp", "例え.jp"},
      // Mixed scripts stay in ASCII: a Cyrillic "а" in "paypal"; Cyrillic beside Latin.
      {"xn--pypal-4ve.com", "xn--pypal-4ve.com"},
      {"xn---test-gwe9cza.example", "xn---test-gwe9cza.example"},
      // A Cyrillic label of letters that look Latin ("аррӏе" reads "apple").
      {"xn--80ak6aa92e.com", "xn--80ak6aa92e.com"},
      // Labels that are no valid IDNA label are shown as they are.
      {"xn--.example", "xn--.example"},
      {"xn--abc.example", "xn--abc.example"},
      {"xn--zzzzzzzzzzzzzzzzzzzzzzzzz.example", "xn--zzzzzzzzzzzzzzzzzzzzzzzzz.example"},
      {"xn--a-.example", "xn--a-.example"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(pelto::host_for_display(c.host), c.shown);
  }
}

}  // namespace
