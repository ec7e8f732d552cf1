#pragma once

typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;

namespace pelto {

struct Context;

// Answers a request to the local origin from the compiled-in pages; nothing touches the network.
void serve_local_bundle(const Context& context, WebKitURISchemeRequest* request);

}  // namespace pelto
