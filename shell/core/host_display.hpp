#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelto {

// The Unicode text of one IDNA label ("xn--…"), as UTF-8; nothing when it is not a valid one. The
// decoding is Punycode's (RFC 3492).
std::optional<std::string> decode_idna_label(std::string_view label);

// A host name as the user should read it: each "xn--" label in Unicode when its letters come from
// one script (or from Latin with the scripts written beside it in Chinese, Japanese or Korean),
// and left in its "xn--" form when scripts are mixed or a Cyrillic label is made only of letters
// that look Latin, so that no name can pass for another one (Latin "apple" and Cyrillic "аррӏе").
// Takes the host as the engine writes it: lower case, labels in their ASCII form.
std::string host_for_display(std::string_view ascii_host);

}  // namespace pelto
