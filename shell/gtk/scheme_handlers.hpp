#pragma once

typedef struct _WebKitWebContext WebKitWebContext;

namespace pelto {

class App;

// Registers the local origin (the compiled-in bundle), the command bridge and the file scheme
// on the engine session.
void register_scheme_handlers(App& app, WebKitWebContext* context);

}  // namespace pelto
