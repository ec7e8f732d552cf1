#pragma once

typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;

namespace pelto {

class App;

// Answers a request to the local origin from the compiled-in pages; nothing touches the network.
void serve_local_bundle(const App& app, WebKitURISchemeRequest* request);

}  // namespace pelto
