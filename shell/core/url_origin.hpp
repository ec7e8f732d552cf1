#pragma once

#include <string>
#include <string_view>

namespace pelto {

// The origin of an absolute URL: scheme, "://", host and ":port" when the URL names one, with
// scheme and host in lower case and any user information dropped. Empty when the URL has no
// authority part (for example "mailto:" URLs or relative addresses).
std::string url_origin(std::string_view url);

// The scheme of an absolute URL in lower case; "" when there is none.
std::string url_scheme(std::string_view url);

}  // namespace pelto
