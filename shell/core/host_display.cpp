#include "core/host_display.hpp"

#include <unicode/idna.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>
#include <unicode/uspoof.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "core/ascii.hpp"

namespace pelto {
namespace {

using icu::UnicodeSet;
using icu::UnicodeString;

constexpr std::string_view kAcePrefix = "xn--";

// Scripts whose names are written in a country's own top-level domain: there a label of the
// script that reads as Latin is what the country's names look like, not a disguise.
struct CountryDomains {
  UScriptCode script;
  std::vector<std::string_view> domains;
};

bool is_ascii_alnum(UChar32 c) { return c < 0x80 && ascii::is_alnum(static_cast<char>(c)); }

template <typename Each>
void for_each_code_point(const UnicodeString& text, Each each) {
  for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) each(i, text.char32At(i));
}

bool has_script(UChar32 c, UScriptCode script) { return uscript_hasScript(c, script); }

bool is_japanese_or_chinese(UChar32 c) {
  return has_script(c, USCRIPT_HAN) || has_script(c, USCRIPT_HIRAGANA) || has_script(c, USCRIPT_KATAKANA) ||
         has_script(c, USCRIPT_BOPOMOFO);
}

// The rules of display for one label in Unicode, built once: ICU's spoof checker (Unicode's
// security mechanisms, UTS #39) at its "highly restrictive" level, and what browsers add to it for
// host names, where a name that reads as another one takes the user to someone else.
class LabelRules {
 public:
  LabelRules() {
    UErrorCode status = U_ZERO_ERROR;
    idna_.reset(icu::IDNA::createUTS46Instance(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_CHECK_CONTEXTO |
                                                   UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE,
                                               status));
    checker_.adoptInstead(uspoof_open(&status));
    if (U_FAILURE(status)) return;
    // One script per label; Latin beside the scripts of Chinese, Japanese or Korean alone. No
    // invisible characters, no digits of two systems, none drawn over the letter before.
    uspoof_setRestrictionLevel(checker_.getAlias(), USPOOF_HIGHLY_RESTRICTIVE);
    uspoof_setChecks(checker_.getAlias(),
                     USPOOF_RESTRICTION_LEVEL | USPOOF_INVISIBLE | USPOOF_MIXED_NUMBERS | USPOOF_HIDDEN_OVERLAY |
                         USPOOF_CHAR_LIMIT,
                     &status);
    // The characters recommended for identifiers, less a few that pass for punctuation (a slash,
    // a hyphen, an apostrophe) and blocks too rarely used to be told apart by a reader.
    const UnicodeSet* recommended = uspoof_getRecommendedUnicodeSet(&status);
    const UnicodeSet* inclusion = uspoof_getInclusionUnicodeSet(&status);
    if (U_FAILURE(status) || !recommended || !inclusion) return;
    UnicodeSet allowed(*recommended);
    allowed.addAll(*inclusion);
    for (UChar32 c : {0x0338, 0x058A, 0x2010, 0x2019, 0x2027, 0x30A0, 0x02BB, 0x02BC, 0x02EC, 0x0138})
      allowed.remove(c);
    allowed.remove(0x01CD, 0x01DC);  // Latin with Pinyin's tone marks
    allowed.remove(0x1C80, 0x1C8F);  // Cyrillic Extended-C
    allowed.remove(0x1E00, 0x1E9B);  // Latin Extended Additional, but for Vietnamese
    allowed.remove(0x1F00, 0x1FFF);  // Greek Extended
    allowed.remove(0xA640, 0xA69F);  // Cyrillic Extended-B
    allowed.remove(0xA720, 0xA7FF);  // Latin Extended-D
    uspoof_setAllowedUnicodeSet(checker_.getAlias(), &allowed, &status);

    // Letters that IDNA 2003 mapped or dropped: the same spelling named another host then.
    deviations_ = set(u"[\\u00DF\\u03C2\\u200C\\u200D]", status);
    non_ascii_latin_ = set(u"[[:Latin:]-[a-zA-Z]]", status);
    // Read as digits ("аррӏе3"); Unicode's confusable data takes most of them for letters.
    digit_look_alikes_ = set(u"[зҙӡθշճვპ२২৪੨੩૨૩౩೩丩ㄐ]", status);
    // Letters a reader takes for Latin ones (ь for b, п for n) that Unicode's confusable data
    // maps to no Latin letter.
    latin_look_alikes_ = set(u"[ыъьпюԍκητωէլიოძხדחบพเแ]", status);
    // Drawn as a stroke, a slash, a cross or a bar: beside Latin letters they pass for punctuation
    // or letters ("ノ" for "/", "一" for "-", "〇" for "o").
    strokes_ = set(u"[ノソゾン丶乀乁丿一ㄧ丨乛七丅十〇ㄒㄚㄟㄨㄩㄈㆺㆳ工ㆲ讠丁]", status);
    ok_ = U_SUCCESS(status);
  }

  // The label's Unicode text when `ace` ("xn--…") is a valid IDNA label; nothing otherwise.
  std::optional<UnicodeString> decode(std::string_view ace) const {
    if (!ok_ || !ascii::starts_with_ignoring_case(ace, kAcePrefix)) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    icu::IDNAInfo info;
    UnicodeString text;
    idna_->labelToUnicode(UnicodeString::fromUTF8(icu::StringPiece(ace.data(), static_cast<int32_t>(ace.size()))),
                          text, info, status);
    if (U_FAILURE(status) || info.hasErrors() || text.isEmpty()) return std::nullopt;
    // The text must name this label and no other: it encodes back to it (which also holds it to
    // the 63 bytes of a label).
    icu::IDNAInfo back_info;
    UnicodeString back;
    idna_->labelToASCII(text, back, back_info, status);
    std::string back_ace;
    back.toUTF8String(back_ace);
    if (U_FAILURE(status) || back_info.hasErrors() || back_ace.size() != ace.size() ||
        !ascii::starts_with_ignoring_case(back_ace, ace))
      return std::nullopt;
    // A label that decodes to ASCII alone was never an international one.
    bool ascii_only = true;
    for_each_code_point(text, [&](int32_t, UChar32 c) { ascii_only = ascii_only && c < 0x80; });
    if (ascii_only) return std::nullopt;
    return text;
  }

  // Whether `label` may be shown in Unicode under the top-level domain `tld` (its ASCII form;
  // `tld_text` its Unicode text, or empty).
  bool safe(const UnicodeString& label, std::string_view tld, const UnicodeString& tld_text) const {
    UErrorCode status = U_ZERO_ERROR;
    icu::LocalUSpoofCheckResultPointer result(uspoof_openCheckResult(&status));
    const int32_t failed = uspoof_check2UnicodeString(checker_.getAlias(), label, result.getAlias(), &status);
    const URestrictionLevel level = uspoof_getCheckResultRestrictionLevel(result.getAlias(), &status);
    if (U_FAILURE(status) || failed != 0) return false;
    if (deviations_.containsSome(label)) return false;
    if (!letters_of_its_country(label, tld)) return false;
    if (only_digits(label)) return false;
    if (level == USPOOF_SINGLE_SCRIPT_RESTRICTIVE) {
      // A whole label of letters that read as Latin ones, a Cyrillic "аррӏе1" for "apple1",
      // is a disguise, unless the top-level domain is one where the script is at home.
      const UScriptCode script = script_of(label);
      if (script != USCRIPT_LATIN && reads_as_latin(label) && !at_home(script, tld, tld_text)) return false;
    } else {
      // Latin beside Chinese, Japanese or Korean: only ASCII letters, and none of the other
      // script's characters that read as Latin.
      if (non_ascii_latin_.containsSome(label)) return false;
      bool disguised = false;
      for_each_code_point(label, [&](int32_t, UChar32 c) {
        disguised = disguised || (c >= 0x80 && !has_script(c, USCRIPT_LATIN) && reads_as_latin(c));
      });
      if (disguised) return false;
    }
    return !misplaced_marks(label);
  }

 private:
  static UnicodeSet set(const char16_t* pattern, UErrorCode& status) {
    UnicodeSet made(UnicodeString(pattern), status);
    made.freeze();
    return made;
  }

  // Icelandic's thorn and eth ("þ" for "p", "ð" for "o"), Azerbaijani's schwa, and Catalan's
  // middle dot (between two "l" only) belong to their own countries' domains.
  static bool letters_of_its_country(const UnicodeString& label, std::string_view tld) {
    if (tld != "is" && (label.indexOf(char16_t{0xFE}) >= 0 || label.indexOf(char16_t{0xF0}) >= 0)) return false;
    if (tld != "az" && label.indexOf(char16_t{0x259}) >= 0) return false;
    for (int32_t at = label.indexOf(char16_t{0xB7}); at >= 0; at = label.indexOf(char16_t{0xB7}, at + 1)) {
      if (tld != "cat" || at == 0 || at + 1 == label.length() || label[at - 1] != u'l' || label[at + 1] != u'l')
        return false;
    }
    return true;
  }

  // Digits and characters drawn like digits alone: the label reads as a number.
  bool only_digits(const UnicodeString& label) const {
    bool digits = true, look_alike = false;
    for_each_code_point(label, [&](int32_t, UChar32 c) {
      look_alike = look_alike || digit_look_alikes_.contains(c);
      digits = digits && ((c >= '0' && c <= '9') || digit_look_alikes_.contains(c));
    });
    return digits && look_alike;
  }

  static UScriptCode script_of(const UnicodeString& label) {
    UScriptCode found = USCRIPT_COMMON;
    for_each_code_point(label, [&](int32_t, UChar32 c) {
      UErrorCode status = U_ZERO_ERROR;
      const UScriptCode script = uscript_getScript(c, &status);
      if (found == USCRIPT_COMMON && U_SUCCESS(status) && script != USCRIPT_COMMON && script != USCRIPT_INHERITED)
        found = script;
    });
    return found;
  }

  // Whether `c` reads as a Latin letter or digit: Unicode's confusable data maps it to ASCII
  // ones (Cyrillic "а" to "a", Armenian "ց" to "g"), or it is one of the look-alikes above.
  bool reads_as_latin(UChar32 c) const {
    if (c < 0x80) return is_ascii_alnum(c) || c == '-';
    if (latin_look_alikes_.contains(c) || digit_look_alikes_.contains(c)) return true;
    UErrorCode status = U_ZERO_ERROR;
    UnicodeString skeleton;
    uspoof_getSkeletonUnicodeString(checker_.getAlias(), 0, UnicodeString(c), skeleton, &status);
    if (U_FAILURE(status) || skeleton.isEmpty()) return false;
    bool ascii = true;
    for_each_code_point(skeleton, [&](int32_t, UChar32 s) { ascii = ascii && is_ascii_alnum(s); });
    return ascii;
  }

  bool reads_as_latin(const UnicodeString& label) const {
    bool latin = true;
    for_each_code_point(label, [&](int32_t, UChar32 c) { latin = latin && reads_as_latin(c); });
    return latin;
  }

  static bool at_home(UScriptCode script, std::string_view tld, const UnicodeString& tld_text) {
    bool written_in_it = false;
    for_each_code_point(tld_text, [&](int32_t, UChar32 c) { written_in_it = written_in_it || has_script(c, script); });
    if (written_in_it) return true;
    static const CountryDomains kCountries[] = {
        {USCRIPT_CYRILLIC, {"bg", "by", "kg", "kz", "mk", "mn", "rs", "ru", "su", "tj", "ua", "uz"}},
        {USCRIPT_GREEK, {"cy", "gr"}},
        {USCRIPT_ARMENIAN, {"am"}},
        {USCRIPT_GEORGIAN, {"ge"}},
        {USCRIPT_HEBREW, {"il"}},
        {USCRIPT_THAI, {"th"}},
        {USCRIPT_ETHIOPIC, {"er", "et"}},
        {USCRIPT_MYANMAR, {"mm"}},
    };
    return std::any_of(std::begin(kCountries), std::end(kCountries), [&](const CountryDomains& country) {
      return country.script == script &&
             std::find(country.domains.begin(), country.domains.end(), tld) != country.domains.end();
    });
  }

  // Marks and signs out of the place their own writing gives them, where they pass for something else.
  bool misplaced_marks(const UnicodeString& label) const {
    bool misplaced = false;
    bool all_katakana = true, all_hiragana = true;
    UChar32 before = 0;
    for_each_code_point(label, [&](int32_t at, UChar32 c) {
      const int32_t next_at = label.moveIndex32(at, 1);
      const UChar32 after = next_at < label.length() ? label.char32At(next_at) : 0;
      const bool kana_before = before != 0 && (has_script(before, USCRIPT_KATAKANA) || has_script(before, USCRIPT_HIRAGANA));
      // A stroke beside a letter of another script.
      if (strokes_.contains(c) && ((before != 0 && !is_japanese_or_chinese(before)) ||
                                   (after != 0 && !is_japanese_or_chinese(after))))
        misplaced = true;
      // The long-vowel mark after no kana: a dash. The iteration marks after no Katakana.
      if (c == 0x30FC && !kana_before) misplaced = true;
      if ((c == 0x30FD || c == 0x30FE) && !(before != 0 && has_script(before, USCRIPT_KATAKANA))) misplaced = true;
      // Katakana's middle dot beside a Latin letter: a dot of the host name.
      if (c == 0x30FB && ((before < 0x80 && before != 0 && ascii::is_alpha(static_cast<char>(before))) ||
                          (after < 0x80 && after != 0 && ascii::is_alpha(static_cast<char>(after)))))
        misplaced = true;
      // Combining accents after a letter of no script that writes them; a dot above "i", "j", "l"
      // or a dotless "ı", which then reads as the plain letter; Kana's voicing marks on their own.
      if (c >= 0x300 && c <= 0x339) {
        const bool lgc = before != 0 && (has_script(before, USCRIPT_LATIN) || has_script(before, USCRIPT_GREEK) ||
                                         has_script(before, USCRIPT_CYRILLIC));
        if (!lgc || before == 0x131 || (c == 0x307 && (before == 'i' || before == 'j' || before == 'l')))
          misplaced = true;
      }
      if (c == 0x3099 || c == 0x309A) misplaced = true;
      const bool he = (c >= 0x3078 && c <= 0x307A) || (c >= 0x30D8 && c <= 0x30DA);
      if (!he) {
        all_katakana = all_katakana && has_script(c, USCRIPT_KATAKANA);
        all_hiragana = all_hiragana && has_script(c, USCRIPT_HIRAGANA);
      }
      before = c;
    });
    // Hiragana's "へ", "べ", "ぺ" and Katakana's "ヘ", "ベ", "ペ" are drawn alike: one of
    // them in a label of the other script passes for it.
    const bool hiragana_he = label.indexOf(char16_t{0x3078}) >= 0 || label.indexOf(char16_t{0x3079}) >= 0 ||
                             label.indexOf(char16_t{0x307A}) >= 0;
    const bool katakana_he = label.indexOf(char16_t{0x30D8}) >= 0 || label.indexOf(char16_t{0x30D9}) >= 0 ||
                             label.indexOf(char16_t{0x30DA}) >= 0;
    if (hiragana_he && all_katakana && label.length() > 1) misplaced = true;
    if (katakana_he && all_hiragana && label.length() > 1) misplaced = true;
    return misplaced;
  }

  std::unique_ptr<icu::IDNA> idna_;
  icu::LocalUSpoofCheckerPointer checker_;
  UnicodeSet deviations_, non_ascii_latin_, digit_look_alikes_, latin_look_alikes_, strokes_;
  bool ok_ = false;
};

const LabelRules& rules() {
  static const LabelRules kRules;
  return kRules;
}

std::string utf8(const UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

std::optional<std::string> decode_idna_label(std::string_view label) {
  const auto text = rules().decode(label);
  if (!text) return std::nullopt;
  return utf8(*text);
}

std::string host_for_display(std::string_view ascii_host) {
  std::vector<std::string_view> labels;
  for (std::size_t start = 0;;) {
    const auto dot = std::min(ascii_host.find('.', start), ascii_host.size());
    labels.push_back(ascii_host.substr(start, dot - start));
    if (dot == ascii_host.size()) break;
    start = dot + 1;
  }
  // The top-level domain, a hint of the scripts its names are written in; "site.example." ends in
  // an empty label.
  const auto last = std::find_if(labels.rbegin(), labels.rend(), [](std::string_view l) { return !l.empty(); });
  std::string tld;
  if (last != labels.rend()) std::transform(last->begin(), last->end(), std::back_inserter(tld), ascii::to_lower);
  const UnicodeString tld_text = rules().decode(tld).value_or(UnicodeString());

  std::string shown;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (i > 0) shown += '.';
    const auto text = rules().decode(labels[i]);
    shown += text && rules().safe(*text, tld, tld_text) ? utf8(*text) : std::string(labels[i]);
  }
  return shown;
}

}  // namespace pelto
