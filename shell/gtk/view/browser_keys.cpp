#include "gtk/view/browser_keys.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace pelto {
namespace {

KeyPress key_press(const GdkEventKey* event) {
  const auto mods = event->state & gtk_accelerator_get_default_mod_mask();
  return {event->keyval, (mods & GDK_CONTROL_MASK) != 0, (mods & GDK_SHIFT_MASK) != 0,
          (mods & GDK_MOD1_MASK) != 0};
}

}  // namespace

BrowserKeys::BrowserKeys(WebKitWebView* view, Handler handler) : view_(view), handler_(std::move(handler)) {
  // Back and forward come first: the engine's own arrow-key handling would take Alt+Left and
  // Alt+Right from a page that has no use for them.
  g_signal_connect(view_, "key-press-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventKey* event, BrowserKeys* self) -> gboolean {
                     const auto action = action_for_key(key_press(event));
                     if (action != BrowserAction::go_back && action != BrowserAction::go_forward)
                       return FALSE;
                     self->carry_out(action);
                     return TRUE;
                   }),
                   this);
  // The others after the view's own handler, which lets a key through only the second time, once
  // the page has left it unhandled.
  g_signal_connect_after(view_, "key-press-event",
                         G_CALLBACK(+[](GtkWidget*, GdkEventKey* event, BrowserKeys* self) -> gboolean {
                           const auto action = action_for_key(key_press(event));
                           if (action == BrowserAction::none) return FALSE;
                           self->carry_out(action);
                           return TRUE;
                         }),
                         this);
  // Every event of these buttons stays here, double presses and releases too, so that the engine
  // never adds a step of its own.
  g_signal_connect(view_, "button-press-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventButton* event, BrowserKeys* self) -> gboolean {
                     const auto action = action_for_button(event->button);
                     if (action == BrowserAction::none) return FALSE;
                     if (event->type == GDK_BUTTON_PRESS) self->carry_out(action);
                     return TRUE;
                   }),
                   this);
  g_signal_connect(view_, "button-release-event", G_CALLBACK(+[](GtkWidget*, GdkEventButton* event, BrowserKeys*) {
                     return action_for_button(event->button) != BrowserAction::none ? TRUE : FALSE;
                   }),
                   this);
}

BrowserKeys::~BrowserKeys() { g_signal_handlers_disconnect_by_data(view_, this); }

bool BrowserKeys::take(const GdkEventKey* event) {
  const auto action = action_for_key(key_press(event));
  if (action == BrowserAction::none) return false;
  carry_out(action);
  return true;
}

void BrowserKeys::carry_out(BrowserAction action) {
  switch (action) {
    case BrowserAction::reload:
      webkit_web_view_reload(view_);
      return;
    case BrowserAction::reload_bypassing_cache:
      webkit_web_view_reload_bypass_cache(view_);
      return;
    case BrowserAction::go_back:
      if (webkit_web_view_can_go_back(view_)) webkit_web_view_go_back(view_);
      return;
    case BrowserAction::go_forward:
      if (webkit_web_view_can_go_forward(view_)) webkit_web_view_go_forward(view_);
      return;
    default:
      handler_(action);
  }
}

}  // namespace pelto
