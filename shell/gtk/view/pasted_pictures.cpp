#include "gtk/view/pasted_pictures.hpp"

#include <glib/gi18n.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <utility>

#include "core/bridge/clipboard_pictures.hpp"
#include "core/bridge/site_abilities.hpp"
#include "core/url_origin.hpp"
#include "gtk/view/clipboard_contents.hpp"
#include "gtk/view/context_menu.hpp"
#include "gtk/view/page_process_channel.hpp"

namespace pelto {
namespace {

// A clipboard owner answers at once; one that does not is waited for no longer than this, and the
// paste goes on without the picture.
constexpr unsigned kLongestWaitMs = 2000;

bool is_paste_press(const GdkEvent* event) {
  if (event->type != GDK_KEY_PRESS) return false;
  const auto mods = event->key.state & gtk_accelerator_get_default_mod_mask();
  return is_paste_key({event->key.keyval, (mods & GDK_CONTROL_MASK) != 0, (mods & GDK_SHIFT_MASK) != 0,
                       (mods & GDK_MOD1_MASK) != 0});
}

}  // namespace

void PastedPictures::HeldKeyFree::operator()(GdkEvent* event) const { gdk_event_free(event); }

PastedPictures::PastedPictures(WebKitWebView* view, PageProcessChannel& channel, std::string site_origin,
                               std::string local_origin)
    : view_(view),
      channel_(channel),
      site_origin_(std::move(site_origin)),
      local_origin_(std::move(local_origin)),
      alive_(std::make_shared<PastedPictures*>(this)) {
  for (const char* signal : {"key-press-event", "key-release-event"}) {
    g_signal_connect(view_, signal,
                     G_CALLBACK(+[](GtkWidget*, GdkEvent* event, PastedPictures* self) -> gboolean {
                       return self->key(event) ? TRUE : FALSE;
                     }),
                     this);
  }
  // After the menu is fitted to the window: the engine's Paste becomes one that reads the picture.
  g_signal_connect_after(
      view_, "context-menu",
      G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                     PastedPictures* self) -> gboolean {
        if (!self->in_site_page()) return FALSE;
        int position = 0;
        for (GList* l = webkit_context_menu_get_items(menu); l; l = l->next, ++position) {
          auto* item = WEBKIT_CONTEXT_MENU_ITEM(l->data);
          if (webkit_context_menu_item_get_stock_action(item) != WEBKIT_CONTEXT_MENU_ACTION_PASTE) continue;
          webkit_context_menu_insert(menu,
                                     own_context_menu_item("paste", _("_Paste"),
                                                           [alive = self->alive_] {
                                                             if (*alive) (*alive)->paste_from_menu();
                                                           }),
                                     position);
          webkit_context_menu_remove(menu, item);
          break;
        }
        return FALSE;
      }),
      this);
}

PastedPictures::~PastedPictures() {
  *alive_ = nullptr;
  g_signal_handlers_disconnect_by_data(view_, this);
  if (give_up_) g_source_remove(give_up_);
  if (delivering_) g_source_remove(delivering_);
}

bool PastedPictures::in_site_page() const {
  const char* uri = webkit_web_view_get_uri(view_);
  const std::string origin = url_origin(uri ? uri : "");
  return frame_gets_site_abilities(origin, origin, site_origin_, local_origin_);
}

bool PastedPictures::key(GdkEvent* event) {
  if (passing_) return false;
  // The engine gives a key the page left unhandled to the window again, at once or later: it
  // passes, even while keys are held, or the engine would take the next key for it.
  const KeySeen seen{event->type, event->key.time, event->key.hardware_keycode, event->key.keyval};
  if (const auto again = std::ranges::find(passed_, seen); again != passed_.end()) {
    passed_.erase(again);
    return false;
  }
  if (reading_ || !held_.empty()) {
    held_.emplace_back(gdk_event_copy(event));
    return true;
  }
  if (!is_paste_press(event) || !in_site_page()) {
    passed(event);
    return false;
  }
  held_.emplace_back(gdk_event_copy(event));
  read(true);
  return true;
}

void PastedPictures::passed(const GdkEvent* event) {
  passed_.push_back({event->type, event->key.time, event->key.hardware_keycode, event->key.keyval});
  if (passed_.size() > 32) passed_.pop_front();
}

void PastedPictures::paste_from_menu() {
  if (reading_ || !in_site_page()) return;
  read(false);
}

void PastedPictures::read(bool for_held_key) {
  if (++reads_ == 0) ++reads_;
  const unsigned reading = reading_ = reads_;
  for_held_key_ = for_held_key;
  give_up_ = g_timeout_add(
      kLongestWaitMs,
      +[](gpointer data) -> gboolean {
        auto* self = static_cast<PastedPictures*>(data);
        self->give_up_ = 0;
        self->picture_read(self->reading_, "", nullptr);
        return G_SOURCE_REMOVE;
      },
      this);
  read_clipboard_picture(false, [alive = alive_, reading](const std::string& type, GBytesPtr bytes) {
    if (*alive) (*alive)->picture_read(reading, type, std::move(bytes));
  });
}

void PastedPictures::picture_read(unsigned reading, const std::string& type, GBytesPtr bytes) {
  if (!reading || reading != reading_) return;  // given up on
  reading_ = 0;
  if (give_up_) g_source_remove(give_up_);
  give_up_ = 0;
  // Sent without a picture too, so that none is left from an earlier paste; never to another site.
  if (in_site_page()) {
    GVariant* data = bytes ? g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, bytes.get(), TRUE)
                           : g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, nullptr, 0, 1);
    channel_.send("paste-picture", g_variant_new("(s@ay)", bytes ? type.c_str() : "", data));
  }
  if (!for_held_key_) {
    // Carried out at once in the page process: the paste event has come by the next message.
    webkit_web_view_execute_editing_command(view_, WEBKIT_EDITING_COMMAND_PASTE);
    channel_.send("paste-picture-done", nullptr);
  }
  deliver_held(for_held_key_);
}

// The held keys go to the engine one a turn of the main loop, as the window system gives keys, so
// that what the engine hands back about one (a key the page left unhandled) comes before the next.
void PastedPictures::deliver_held(bool first_is_paste) {
  if (held_.empty() || reading_) return;
  if (!first_is_paste && is_paste_press(held_.front().get()) && in_site_page()) return read(true);
  const auto alive = alive_;
  HeldKey next = std::move(held_.front());
  held_.pop_front();
  passing_ = true;
  passed(next.get());
  gtk_widget_event(GTK_WIDGET(view_), next.get());
  if (!*alive) return;  // the key closed the window
  passing_ = false;
  if (held_.empty()) return;
  delivering_ = g_idle_add(
      +[](gpointer data) -> gboolean {
        auto* self = static_cast<PastedPictures*>(data);
        self->delivering_ = 0;
        self->deliver_held(false);
        return G_SOURCE_REMOVE;
      },
      this);
}

}  // namespace pelto
