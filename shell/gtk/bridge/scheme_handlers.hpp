#pragma once

#include <functional>
#include <string>

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;

namespace pelto {

using SchemeHandler = std::function<void(WebKitURISchemeRequest*)>;

struct SchemeHandlers {
  SchemeHandler local_pages;  // the local origin
  SchemeHandler commands;     // the command bridge
};

// Registers the program's schemes on the engine session: the local origin (`local_scheme`), the
// command bridge and the file scheme, which refuses every request.
void register_scheme_handlers(WebKitWebContext* context, const std::string& local_scheme, SchemeHandlers handlers);

}  // namespace pelto
