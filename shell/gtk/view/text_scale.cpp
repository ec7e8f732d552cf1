#include "gtk/view/text_scale.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "gtk/base/glib_ptr.hpp"

namespace pelto {
namespace {

// A copy of `settings` for one view: every value that can be set after construction. Deprecated
// ones are left alone: they do nothing but warn when read.
GObjectPtr<WebKitSettings> copy_of(WebKitSettings* settings) {
  auto copy = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
  guint count = 0;
  std::unique_ptr<GParamSpec*, GDeleter<g_free>> specs(
      g_object_class_list_properties(G_OBJECT_GET_CLASS(settings), &count));
  for (guint i = 0; i < count; ++i) {
    const GParamSpec* spec = specs.get()[i];
    if (!(spec->flags & G_PARAM_READABLE) || !(spec->flags & G_PARAM_WRITABLE) ||
        (spec->flags & (G_PARAM_CONSTRUCT_ONLY | G_PARAM_DEPRECATED)))
      continue;
    GValue value = G_VALUE_INIT;
    g_value_init(&value, spec->value_type);
    g_object_get_property(G_OBJECT(settings), spec->name, &value);
    g_object_set_property(G_OBJECT(copy.get()), spec->name, &value);
    g_value_unset(&value);
  }
  return copy;
}

// The desktop's text scale as the engine reads it: GTK's font resolution over the usual 96 dpi.
double desktop_text_scale() {
  int dpi = -1;  // in 1024ths of a dot per inch; -1 when the desktop sets none
  g_object_get(gtk_settings_get_default(), "gtk-xft-dpi", &dpi, nullptr);
  return dpi > 0 ? dpi / (96.0 * 1024) : 1.0;
}

// Whatever the engine has zoomed the page by, the page zoom goes back to 1 and the text zoom becomes
// the desktop's scale. The setting turned off moves the text zoom to the page, turned on again moves
// it back to the text: the page zoom is then 1.
void move_scale_to_text(WebKitWebView* view) {
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_zoom_text_only(settings, FALSE);
  webkit_settings_set_zoom_text_only(settings, TRUE);
  webkit_web_view_set_zoom_level(view, desktop_text_scale());
}

void first_page_committed(WebKitWebView* view, WebKitLoadEvent event) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(first_page_committed), nullptr);
  move_scale_to_text(view);
}

// The engine zooms the page by the new scale as GTK tells of it; the view moves it to the text after.
void desktop_text_scale_changed(WebKitWebView* view) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer data) {
        move_scale_to_text(WEBKIT_WEB_VIEW(data));
        return G_SOURCE_REMOVE;
      },
      g_object_ref(view), g_object_unref);
}

}  // namespace

void scale_text_only(WebKitWebView* view) {
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  if (webkit_settings_get_zoom_text_only(settings)) {
    auto own = copy_of(settings);
    webkit_settings_set_zoom_text_only(own.get(), FALSE);
    webkit_web_view_set_settings(view, own.get());
    settings = own.get();
  }
  webkit_settings_set_zoom_text_only(settings, TRUE);
  g_signal_connect(view, "load-changed", G_CALLBACK(first_page_committed), nullptr);
  g_signal_connect_object(gtk_settings_get_default(), "notify::gtk-xft-dpi",
                          G_CALLBACK(desktop_text_scale_changed), view, G_CONNECT_SWAPPED);
}

}  // namespace pelto
