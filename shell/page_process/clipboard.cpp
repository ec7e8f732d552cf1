/*
 * Passes a picture sent by the program to the page's script through a single slot kept on the
 * WebKitWebPage. receive_clipboard_message fills or empties the slot as messages arrive; the
 * script function that install_clipboard binds to the page empties it through take_picture. The
 * slot belongs to the page, not to a frame, so the frames of one page share it and the first to
 * ask gets the picture.
 */
#include "page_process/clipboard.hpp"

#include <webkit2/webkit-web-extension.h>

#include <cstring>
#include <string>
#include <string_view>

#include "core/bridge/clipboard_pictures.hpp"
#include "page_process/view_requests.hpp"
#include "pelto_page_process_embedded.hpp"

namespace pelto {
namespace {

constexpr const char* kPendingKey = "pelto-pasted-picture";

// The picture the program read for the paste about to happen in the page; one paste event takes it.
struct PendingPicture {
  std::string type;
  // An owned reference, released by drop_pending.
  GBytes* bytes;
};

// Doubles as the slot's destroy notify, so it also runs when the slot is cleared or the page is
// finalized.
void drop_pending(gpointer data) {
  auto* pending = static_cast<PendingPicture*>(data);
  g_bytes_unref(pending->bytes);
  delete pending;
}

// The page's `takePicture()`: { type, name, bytes } once, then null.
JSCValue* take_picture(GWeakRef* page_ref) {
  JSCContext* context = jsc_context_get_current();
  // The function holds only a weak reference, as a script may keep it longer than the page lives;
  // a page that is gone gives null, like an empty slot.
  auto* page = static_cast<WebKitWebPage*>(g_weak_ref_get(page_ref));
  // Stealing empties the slot without running drop_pending, so the picture stays valid for the
  // copy below and has to be freed here.
  auto* pending =
      page ? static_cast<PendingPicture*>(g_object_steal_data(G_OBJECT(page), kPendingKey)) : nullptr;
  if (page) g_object_unref(page);
  if (!pending) return jsc_value_new_null(context);
  JSCValue* picture = jsc_value_new_object(context, nullptr, nullptr);
  JSCValue* type = jsc_value_new_string(context, pending->type.c_str());
  JSCValue* name = jsc_value_new_string(context, clipboard_picture_name(pending->type).c_str());
  gsize size = 0;
  const void* data = g_bytes_get_data(pending->bytes, &size);
  // A copy in the engine's own memory: it keeps no outside buffer.
  JSCValue* bytes = jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT8, size);
  std::memcpy(jsc_value_typed_array_get_data(bytes, nullptr), data, size);
  jsc_value_object_set_property(picture, "type", type);
  jsc_value_object_set_property(picture, "name", name);
  jsc_value_object_set_property(picture, "bytes", bytes);
  for (JSCValue* value : {type, name, bytes}) g_object_unref(value);
  drop_pending(pending);
  return picture;
}

}  // namespace

void install_clipboard(const SiteFrame& frame, JSCValue* request) {
  auto* page_ref = new GWeakRef;
  g_weak_ref_init(page_ref, frame.page);
  JSCValue* take = jsc_value_new_function(
      frame.context.get(), nullptr, G_CALLBACK(take_picture), page_ref,
      [](gpointer data) {
        auto* gone = static_cast<GWeakRef*>(data);
        g_weak_ref_clear(gone);
        delete gone;
      },
      JSC_TYPE_VALUE, 0);
  run_ability_script(frame, page_scripts::clipboard(), request, take);
  g_object_unref(take);
}

bool receive_clipboard_message(WebKitWebPage* page, WebKitUserMessage* message) {
  const std::string_view name = webkit_user_message_get_name(message);
  if (name == "paste-picture-done") {
    g_object_set_data(G_OBJECT(page), kPendingKey, nullptr);
    return true;
  }
  if (name != "paste-picture") return false;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  // The earlier picture goes before the new message is checked, so a malformed or refused one
  // leaves the slot empty instead of showing an old picture.
  g_object_set_data(G_OBJECT(page), kPendingKey, nullptr);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(say)"))) return true;
  const char* type = nullptr;
  g_variant_get_child(parameters, 0, "&s", &type);
  GVariant* data = g_variant_get_child_value(parameters, 1);
  GBytes* bytes = g_variant_get_data_as_bytes(data);
  g_variant_unref(data);
  // A picture of exactly largest_clipboard_picture bytes still passes, an empty one does not. The
  // slot takes over the reference to bytes; a refused picture gives it back below.
  if (*type && g_bytes_get_size(bytes) > 0 && g_bytes_get_size(bytes) <= largest_clipboard_picture)
    g_object_set_data_full(G_OBJECT(page), kPendingKey, new PendingPicture{type, bytes}, drop_pending);
  else
    g_bytes_unref(bytes);
  return true;
}

}  // namespace pelto
