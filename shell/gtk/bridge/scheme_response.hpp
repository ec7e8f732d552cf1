#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;

namespace pelto {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// Answers a request to one of the program's schemes. Must run on the main thread.
// "Content-Type" is also put in the header list: page script reads types from there only.
void finish_request(WebKitURISchemeRequest* request, unsigned status, std::string body,
                    std::string_view content_type, const HeaderList& headers = {});

}  // namespace pelto
