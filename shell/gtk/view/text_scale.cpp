#include "gtk/view/text_scale.hpp"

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
}

}  // namespace pelto
