#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace pelto {

// `text` with each {mark} of `values` replaced by its value, in one pass: a value is never read for
// marks. Texts people read are whole sentences with marks, as a translator gets them; a mark that
// is not in `values` stays as it is.
std::string filled_text(std::string_view text,
                        std::initializer_list<std::pair<std::string_view, std::string_view>> values);

}  // namespace pelto
