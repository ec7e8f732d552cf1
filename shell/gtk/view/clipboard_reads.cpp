#include "gtk/view/clipboard_reads.hpp"

#include <glib.h>

#include <optional>
#include <utility>

#include "core/bridge/clipboard_pictures.hpp"
#include "core/bridge/site_abilities.hpp"
#include "gtk/view/clipboard_contents.hpp"
#include "gtk/view/page_process_channel.hpp"

namespace pelto {

ClipboardReads::ClipboardReads(PageProcessChannel& channel, Ask ask) : ask_(std::move(ask)) {
  // The channel goes with the view, and this with it: the handler only asks and reads, and what it
  // answers goes back with the request.
  channel.on("clipboard-read", [this](PageProcessChannel::Request request) {
    const bool picture = clipboard_read_wants_picture(request.arguments);
    ask_(request.origin, SitePermission::clipboard_read,
         [picture, reply = std::move(request.reply)](bool allowed) {
           if (!allowed)
             return reply(
                 site_ability_refusal("NotAllowedError", "The user did not allow reading the clipboard."));
           read_clipboard_contents(picture, [reply](std::optional<std::string> text, GBytesPtr png) {
             std::optional<std::string> encoded;
             if (png) {
               gsize size = 0;
               const auto* data = static_cast<const guchar*>(g_bytes_get_data(png.get(), &size));
               encoded = GCharPtr(g_base64_encode(data, size)).get();
             }
             reply(clipboard_read_answer(text, encoded));
           });
         });
  });
}

}  // namespace pelto
