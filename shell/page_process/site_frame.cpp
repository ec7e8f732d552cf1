/*
 * Decides whether a frame gets the site's abilities by comparing its own origin and its page's
 * origin with the configured ones, and bundles the frame with its script context when it does.
 */
#include "page_process/site_frame.hpp"

#include <webkit2/webkit-web-extension.h>

#include "core/bridge/site_abilities.hpp"
#include "core/url_origin.hpp"

namespace pelto {
namespace {

std::string origin_of(const char* uri) { return url_origin(uri ? uri : ""); }

}  // namespace

std::optional<SiteFrame> site_frame(WebKitWebPage* page, WebKitFrame* frame, WebKitScriptWorld* world,
                                    const SiteOrigins& origins) {
  std::string origin = origin_of(webkit_frame_get_uri(frame));
  const std::string top = origin_of(webkit_web_page_get_uri(page));
  if (!frame_gets_site_abilities(origin, top, origins.site, origins.local)) return std::nullopt;
  // The engine hands over a reference with the context; the shared pointer takes it, so copies of
  // the result release it once. The page and frame pointers stay unowned.
  std::shared_ptr<JSCContext> context(webkit_frame_get_js_context_for_script_world(frame, world), g_object_unref);
  return SiteFrame{page, frame, std::move(context), std::move(origin)};
}

}  // namespace pelto
