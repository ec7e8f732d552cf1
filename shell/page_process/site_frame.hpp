#pragma once

#include <memory>
#include <optional>
#include <string>

typedef struct _WebKitWebPage WebKitWebPage;
typedef struct _WebKitFrame WebKitFrame;
typedef struct _WebKitScriptWorld WebKitScriptWorld;
typedef struct _JSCContext JSCContext;

namespace pelto {

// Whose pages get the site's abilities: given once by the program when the page process starts.
struct SiteOrigins {
  std::string site;   // the main window's start address's origin
  std::string local;  // the program's local pages, which get none
};

// A frame of the site, in a page of the site, with the script context of the page's own world.
struct SiteFrame {
  WebKitWebPage* page;
  WebKitFrame* frame;
  std::shared_ptr<JSCContext> context;
  std::string origin;
};

// The frame as the engine gives it, when it gets the site's abilities; nullopt for any other. Asked
// when the frame's new document clears its window, before the page's own scripts run.
std::optional<SiteFrame> site_frame(WebKitWebPage* page, WebKitFrame* frame, WebKitScriptWorld* world,
                                    const SiteOrigins& origins);

}  // namespace pelto
