#pragma once

#include <span>
#include <string_view>

#include "core/bridge/local_bundle.hpp"

typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;

namespace pelto {

// Answers a request to the local origin from the compiled-in pages; nothing touches the network.
// `reader_origin`, when not empty, is the one other origin allowed to read the answers.
void serve_local_bundle(std::span<const BundleEntry> bundle, std::string_view reader_origin,
                        WebKitURISchemeRequest* request);

}  // namespace pelto
