/*
 * Rebuilds WebKit's context menu each time it is about to open. The "context-menu" handler drops
 * the stock items that keeps_menu_item refuses, tidies the separators this leaves, then appends
 * the program's own items according to what was clicked. It returns FALSE so that WebKit goes on
 * to show the changed menu. The own items are GActions that carry their callback with them, and
 * those that save or open a link reach back into the ContextMenu when chosen.
 */
#include "gtk/view/context_menu.hpp"

#include <glib/gi18n.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/url_scope.hpp"
#include "core/view/context_menu.hpp"
#include "gtk/base/glib_ptr.hpp"
#include "gtk/desktop/desktop_launch.hpp"

namespace pelto {
namespace {

// Maps WebKit's stock actions to the engine-neutral names that keeps_menu_item decides on.
// Whatever is not listed becomes `other`, and so do separators, whose stock action is "no action".
EngineMenuItem engine_item(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK:
      return EngineMenuItem::open_link;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
      return EngineMenuItem::open_link_in_new_window;
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK:
      return EngineMenuItem::download_link;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW:
      return EngineMenuItem::open_image_in_new_window;
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK:
      return EngineMenuItem::download_image;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW:
      return EngineMenuItem::open_frame_in_new_window;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
      return EngineMenuItem::open_video_in_new_window;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW:
      return EngineMenuItem::open_audio_in_new_window;
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK:
      return EngineMenuItem::download_video;
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK:
      return EngineMenuItem::download_audio;
    case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT:
      return EngineMenuItem::inspect_element;
    default:
      return EngineMenuItem::other;
  }
}

bool is_separator(WebKitContextMenuItem* item) { return webkit_context_menu_item_is_separator(item); }

// Copies the item pointers out of the menu's own list, so that callers can remove items while they
// loop; removing from the GList during a walk would break the walk.
std::vector<WebKitContextMenuItem*> items_of(WebKitContextMenu* menu) {
  std::vector<WebKitContextMenuItem*> items;
  for (GList* l = webkit_context_menu_get_items(menu); l; l = l->next)
    items.push_back(WEBKIT_CONTEXT_MENU_ITEM(l->data));
  return items;
}

// Removes the separators that removed items left at the start, the end or side by side.
void tidy_separators(WebKitContextMenu* menu) {
  bool previous_was_separator = true;  // so a leading one goes
  for (auto* item : items_of(menu)) {
    // Read before the removal, since the item may be gone after it. With separator, A, separator,
    // separator, B, separator, this loop removes the first and the fourth entry and leaves A,
    // separator, B, separator.
    const bool separator = is_separator(item);
    if (separator && previous_was_separator) webkit_context_menu_remove(menu, item);
    previous_was_separator = separator;
  }
  // The loop keeps a separator that follows an item, so one can still stand last. The list is
  // taken afresh because the earlier copy holds removed items.
  const auto left = items_of(menu);
  if (!left.empty() && is_separator(left.back())) webkit_context_menu_remove(menu, left.back());
}

// An item of the program's own that runs `activate` when chosen.
WebKitContextMenuItem* own_item(const char* name, const char* label, std::function<void()> activate) {
  auto action = GObjectPtr<GSimpleAction>::adopt(g_simple_action_new(name, nullptr));
  // The heap copy of `activate` belongs to the signal connection. The destroy notify deletes it
  // when the action goes, so the callback lives as long as the item can be chosen.
  g_signal_connect_data(
      action.get(), "activate",
      G_CALLBACK(+[](GSimpleAction*, GVariant*, std::function<void()>* run) { (*run)(); }),
      new std::function<void()>(std::move(activate)),
      +[](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); }, GConnectFlags{});
  // The menu item keeps its own reference to the action; the local one is dropped on return.
  return webkit_context_menu_item_new_from_gaction(G_ACTION(action.get()), label, nullptr);
}

}  // namespace

WebKitContextMenuItem* own_context_menu_item(const char* name, const char* label, std::function<void()> activate) {
  return own_item(name, label, std::move(activate));
}

// `link_scope` is kept by reference and must outlive this object.
ContextMenu::ContextMenu(WebKitWebView* view, const UrlScope& link_scope, SaveAs save_as)
    : view_(view), link_scope_(link_scope), save_as_(std::move(save_as)) {
  g_signal_connect(
      view_, "context-menu",
      G_CALLBACK(+[](WebKitWebView* web_view, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit,
                     ContextMenu* self) -> gboolean {
        for (auto* item : items_of(menu)) {
          if (!keeps_menu_item(engine_item(webkit_context_menu_item_get_stock_action(item))))
            webkit_context_menu_remove(menu, item);
        }
        tidy_separators(menu);

        const char* page_uri = webkit_web_view_get_uri(web_view);
        const std::string page = page_uri ? page_uri : "";
        // With no page address the menu is still shown, but only with the stock items that were
        // kept.
        if (page.empty()) return FALSE;
        // tidy_separators() left no separator at the end, so this one cannot double up. It cannot
        // end the menu either, because "Copy Page Address" is always added below.
        if (webkit_context_menu_get_n_items(menu))
          webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
        // A linked picture sets both `link` and `image`, and so can get both save items. The
        // strings belong to the hit test result, so the callbacks take copies.
        const char* link =
            webkit_hit_test_result_context_is_link(hit) ? webkit_hit_test_result_get_link_uri(hit) : nullptr;
        const char* image =
            webkit_hit_test_result_context_is_image(hit) ? webkit_hit_test_result_get_image_uri(hit) : nullptr;
        if (image && offers_save_as(image)) {
          webkit_context_menu_append(menu, own_item("save-image-as", _("Sa_ve Image As…"),
                                                    [self, address = std::string(image)] { self->save_as_(address); }));
        }
        if (link && offers_save_as(link)) {
          webkit_context_menu_append(menu, own_item("save-link-as", _("Save Lin_k As…"),
                                                    [self, address = std::string(link)] { self->save_as_(address); }));
        }
        if (link && offers_open_in_browser(link, page)) {
          webkit_context_menu_append(menu, own_item("open-link-in-browser", _("Open Link in _Browser"),
                                                    [scope = &self->link_scope_, url = std::string(link)] {
                                                      // The scope is asked when the item is chosen, not
                                                      // when the menu is built. A result from check()
                                                      // means a refusal, and then nothing opens.
                                                      if (!scope->check(url, std::nullopt)) open_in_default_browser(url);
                                                    }));
        }
        // Copies the address the page had when the menu opened, even if the view has moved on
        // since.
        webkit_context_menu_append(menu, own_item("copy-page-address", _("Copy Pa_ge Address"), [page] {
                                     gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD),
                                                            page.c_str(), -1);
                                   }));
        return FALSE;
      }),
      this);
}

// The handler holds a plain pointer to this object, so it must be disconnected while the view
// still exists.
ContextMenu::~ContextMenu() { g_signal_handlers_disconnect_by_data(view_, this); }

}  // namespace pelto
