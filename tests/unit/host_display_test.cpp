#include "core/host_display.hpp"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* host;
  const char* shown;
};

void expect_shown(std::initializer_list<Case> cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(pelto::host_for_display(c.host), c.shown);
  }
}

TEST(HostDisplay, GenuineNamesOfOneWritingShowInUnicode) {
  expect_shown({
      {"quenlo.com", "quenlo.com"},
      {"127.0.0.1", "127.0.0.1"},
      {"xn--bcher-kva.example", "bücher.example"},
      {"www.xn--mnchen-3ya.de", "www.münchen.de"},
      {"xn--e1afmkfd.xn--p1ai", "пример.рф"},
      // Cyrillic words with letters no Latin one looks like read as themselves anywhere.
      {"xn--e1afmkfd.com", "пример.com"},
      {"xn--80adxhks.com", "москва.com"},
      {"xn--hxargifdar.example", "ελληνικά.example"},
      {"xn--mgbh0fb.example", "مثال.example"},
      {"xn--6dbbec0c.com", "דוגמה.com"},
      {"xn--lodamdjuvtg5b.ge", "საქართველო.ge"},
      {"xn--3e0bk47br7k.example", "한국어.example"},
      {"xn--fiq228c.com", "中文.com"},
      // Japanese mixes Han, Hiragana and Katakana; the long-vowel mark follows kana.
      {"xn--wgv71a119e.jp", "日本語.jp"},
      {"xn--eckwd4c7cu47r2wf.jp", "ドメイン名例.jp"},
      {"xn--r8jz45g.jp", "例え.jp"},
      {"xn--sckyeod.jp", "ゲーム.jp"},
      // ASCII letters beside Chinese or Japanese.
      {"xn--abc-x68do18h.com", "abc中文.com"},
      {"xn--ab-th4axh5e.jp", "ゲームab.jp"},
      // A name ending in the root's dot.
      {"xn--e1afmkfd.xn--p1ai.", "пример.рф."},
  });
}

TEST(HostDisplay, LabelsThatReadAsLatinNamesStayInAsciiUnlessTheirTopLevelDomainIsOfTheirScript) {
  expect_shown({
      // Cyrillic "аррӏе" reads "apple"; a digit or a letter drawn like one ("з" for "3") changes
      // nothing.
      {"xn--80ak6aa92e.com", "xn--80ak6aa92e.com"},
      {"www.xn--80ak6aa92e.com", "www.xn--80ak6aa92e.com"},
      {"xn--1-7sbp7ba27f.com", "xn--1-7sbp7ba27f.com"},
      {"xn--80akg8aa27f.com", "xn--80akg8aa27f.com"},
      {"xn--80aa0cbo65f.example", "xn--80aa0cbo65f.example"},
      // Greek "ορο", Armenian "ցօօց" ("goog"), with and without a digit.
      {"xn--0xaaf.com", "xn--0xaaf.com"},
      {"xn--1-rmbah.com", "xn--1-rmbah.com"},
      {"xn--vbbala.com", "xn--vbbala.com"},
      {"xn--1-hdcapa.com", "xn--1-hdcapa.com"},
      // Under a domain of the script's own country, or one written in the script, they are its names.
      {"xn--80ak6aa92e.ru", "аррӏе.ru"},
      {"xn--1-7sbp7ba27f.xn--p1ai", "аррӏе1.рф"},
      {"xn--80ak6aa92e.xn--90ae", "аррӏе.бг"},
      {"xn--0xaaf.gr", "ορο.gr"},
      {"xn--0xaaf.xn--qxam", "ορο.ελ"},
      {"xn--vbbala.am", "ցօօց.am"},
      {"xn--1-hdcapa.xn--y9a3aq", "ցօօց1.հայ"},
      // Another script's country is no home to them.
      {"xn--80ak6aa92e.gr", "xn--80ak6aa92e.gr"},
      {"xn--0xaaf.xn--p1ai", "xn--0xaaf.рф"},
      // Digits and a character drawn like one ("з2" reads "32") pass for a number everywhere.
      {"xn--2-mtb.ru", "xn--2-mtb.ru"},
  });
}

TEST(HostDisplay, MixedScriptsAndMisplacedCharactersStayInAscii) {
  expect_shown({
      // A Cyrillic "а" in "paypal"; Cyrillic beside Latin; Cyrillic beside Greek.
      {"xn--pypal-4ve.com", "xn--pypal-4ve.com"},
      {"xn---test-gwe9cza.example", "xn---test-gwe9cza.example"},
      {"xn--0xa9t.com", "xn--0xa9t.com"},
      // Beside Latin: a Chinese stroke for a hyphen, "〇" for "o", an accented Latin letter, the
      // long-vowel mark for a dash, Katakana "ノ" for a slash.
      {"xn--abcd-m84f.com", "xn--abcd-m84f.com"},
      {"xn--ggle-gx3ca.com", "xn--ggle-gx3ca.com"},
      {"xn--9ca4760b.com", "xn--9ca4760b.com"},
      {"xn--a-kju.com", "xn--a-kju.com"},
      {"xn--abcd-wq4c.com", "xn--abcd-wq4c.com"},
      // A dot above "i" reads as a plain "i".
      {"xn--ai-sub.com", "xn--ai-sub.com"},
      // "ß" named "ss" under the older rules of international names.
      {"xn--fa-hia.de", "xn--fa-hia.de"},
      // Icelandic "þ" reads "p" outside Iceland's domain.
      {"xn--orn-ooa.com", "xn--orn-ooa.com"},
      {"xn--orn-ooa.is", "þorn.is"},
  });
}

TEST(HostDisplay, LabelsThatAreNoValidInternationalLabelShowAsTheyAre) {
  expect_shown({
      {"xn--.example", "xn--.example"},
      {"xn--abc.example", "xn--abc.example"},
      {"xn--zzzzzzzzzzzzzzzzzzzzzzzzz.example", "xn--zzzzzzzzzzzzzzzzzzzzzzzzz.example"},
      {"xn--a-.example", "xn--a-.example"},
      // Punycode of plain ASCII; a top-level domain that decodes to nothing leaves the others alone.
      {"xn--abc-.example", "xn--abc-.example"},
      {"xn--bcher-kva.xn--abc", "bücher.xn--abc"},
      // Longer than the 63 bytes a label may have.
      {"xn--80aacbdcedfegfhgihjikjlkmlnmonp4a5a6a7a8a9azb0b1b1b2b8e4dyb6b.ru",
       "xn--80aacbdcedfegfhgihjikjlkmlnmonp4a5a6a7a8a9azb0b1b1b2b8e4dyb6b.ru"},
  });
  EXPECT_EQ(pelto::decode_idna_label("xn--bcher-kva"), "bücher");
  EXPECT_EQ(pelto::decode_idna_label("bucher"), std::nullopt);
  EXPECT_EQ(pelto::decode_idna_label("xn--a-"), std::nullopt);
}

}  // namespace
