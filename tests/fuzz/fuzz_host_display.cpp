// The display of host names: every label is shown as it came or, when it is an international
// one, as the Unicode text that encodes back to exactly that label; no label is added, lost or moved.
#include <unicode/idna.h>
#include <unicode/unistr.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ascii.hpp"
#include "core/host_display.hpp"
#include "fuzz_input.hpp"

namespace {

std::vector<std::string> labels_of(std::string_view host) {
  std::vector<std::string> labels;
  for (std::size_t start = 0;;) {
    const auto dot = std::min(host.find('.', start), host.size());
    labels.emplace_back(host.substr(start, dot - start));
    if (dot == host.size()) return labels;
    start = dot + 1;
  }
}

std::string ace_of(const std::string& text) {
  UErrorCode status = U_ZERO_ERROR;
  static const std::unique_ptr<icu::IDNA> idna(
      icu::IDNA::createUTS46Instance(UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ, status));
  icu::IDNAInfo info;
  icu::UnicodeString ace;
  idna->labelToASCII(icu::UnicodeString::fromUTF8(text), ace, info, status);
  std::string out;
  if (U_SUCCESS(status) && !info.hasErrors()) ace.toUTF8String(out);
  return out;
}

std::string lower(std::string_view text) {
  std::string out;
  for (char c : text) out += pelto::ascii::to_lower(c);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view host = fuzz::text_of(data, size);
  const auto given = labels_of(host);
  const auto shown = labels_of(pelto::host_for_display(host));
  fuzz::require(given.size() == shown.size(), "as many labels as the host has");
  for (std::size_t i = 0; i < given.size(); ++i) {
    if (shown[i] == given[i]) continue;
    fuzz::require(pelto::ascii::starts_with_ignoring_case(given[i], "xn--"), "only international labels change");
    fuzz::require(ace_of(shown[i]) == lower(given[i]), "a label shown in Unicode encodes back to the label");
  }
  return 0;
}
