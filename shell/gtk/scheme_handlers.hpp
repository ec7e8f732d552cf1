#pragma once

#include <functional>

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;

namespace pelto {

using SchemeHandler = std::function<void(WebKitURISchemeRequest*)>;

struct SchemeHandlers {
  SchemeHandler local_pages;  // the local origin
  SchemeHandler commands;     // the command bridge
};

// Registers the program's schemes on the engine session: the local origin, the command bridge and
// the file scheme, which refuses every request.
void register_scheme_handlers(WebKitWebContext* context, SchemeHandlers handlers);

}  // namespace pelto
