#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelto {

// The Unicode text of one IDNA label ("xn--…"), as UTF-8; nothing when it is not a valid one
// (UTS #46, as the engine reads host names).
std::optional<std::string> decode_idna_label(std::string_view label);

// A host name as the user should read it, so that no name can pass for another one. Each "xn--"
// label is shown in Unicode only when ICU's spoof checker passes it at the highly restrictive level
// (one script, or Latin beside the scripts of Chinese, Japanese or Korean; no invisible or rare
// characters) and none of the rules browsers add for host names holds: a label whose letters all
// read as Latin ones (Cyrillic "аррӏе1", Greek "ορο", Armenian "ցօօց"), unless the top-level
// domain is written in its script or is that of a country that writes it (".рф", ".ru", ".gr");
// digits and characters drawn like digits alone; letters of one country's domain elsewhere;
// characters that pass for punctuation beside Latin ones. Otherwise, and when in doubt, the label
// stays in its "xn--" form. Takes the host as the engine writes it: lower case, labels in their
// ASCII form.
std::string host_for_display(std::string_view ascii_host);

}  // namespace pelto
