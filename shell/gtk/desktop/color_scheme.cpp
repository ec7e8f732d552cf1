/*
 * Reads the desktop's color preference from the settings portal over the session bus and writes it
 * into GTK's dark-theme setting. The constructor starts an asynchronous chain: get the bus,
 * subscribe to changes, then ask for the current value. Both the answer and later changes end in
 * apply. The callbacks hold a raw pointer to the object, so the destructor cancels and
 * unsubscribes.
 */
#include "gtk/desktop/color_scheme.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include "core/desktop/color_scheme.hpp"

namespace pelto {
namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettings = "org.freedesktop.portal.Settings";
constexpr const char* kNamespace = "org.freedesktop.appearance";
constexpr const char* kKey = "color-scheme";

// The portal wraps the value in one or two variants, depending on the method and its version.
bool read_uint(GVariant* value, unsigned* out) {
  // Takes a reference of its own, because the loop replaces `held` with each inner value while the
  // caller keeps the outer one.
  GVariantPtr held(g_variant_ref(value));
  // A uint32 1 inside two variants takes two rounds to reach; a bare uint32 takes none.
  while (g_variant_is_of_type(held.get(), G_VARIANT_TYPE_VARIANT))
    held.reset(g_variant_get_variant(held.get()));
  if (!g_variant_is_of_type(held.get(), G_VARIANT_TYPE_UINT32)) return false;
  *out = g_variant_get_uint32(held.get());
  return true;
}

}  // namespace

ColorScheme::ColorScheme() : cancellable_(GObjectPtr<GCancellable>::adopt(g_cancellable_new())) {
  gboolean dark = FALSE;
  // Saved before anything is applied, since apply overwrites this same setting and the original
  // could not be read back.
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
  gtk_default_ = dark;
  // All asynchronous: start-up waits for neither the bus nor the portal.
  g_bus_get(
      G_BUS_TYPE_SESSION, cancellable_.get(),
      +[](GObject*, GAsyncResult* result, gpointer data) {
        GDBusConnection* bus = g_bus_get_finish(result, nullptr);
        // Null also after cancellation, when the object may be gone: `data` must not be used
        // before this test.
        if (!bus) return;
        auto* self = static_cast<ColorScheme*>(data);
        self->bus_ = GObjectPtr<GDBusConnection>::adopt(bus);
        // Subscribed before the value is read, so that a change in between is not lost. The
        // namespace is matched on the signal's first argument, which leaves only the key to check.
        self->subscription_ = g_dbus_connection_signal_subscribe(
            bus, kPortal, kSettings, "SettingChanged", kPath, kNamespace, G_DBUS_SIGNAL_FLAGS_NONE,
            +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                GVariant* parameters, gpointer listener) {
              const gchar* name_space = nullptr;
              const gchar* key = nullptr;
              GVariant* value = nullptr;
              // The two strings are borrowed from `parameters`; the value is a new reference and
              // is released by `owned`.
              g_variant_get(parameters, "(&s&sv)", &name_space, &key, &value);
              GVariantPtr owned(value);
              unsigned scheme = 0;
              if (g_str_equal(key, kKey) && read_uint(value, &scheme))
                static_cast<ColorScheme*>(listener)->apply(scheme);
            },
            self, nullptr);
        g_dbus_connection_call(
            bus, kPortal, kPath, kSettings, "Read", g_variant_new("(ss)", kNamespace, kKey),
            G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, 2000, self->cancellable_.get(),
            +[](GObject* source, GAsyncResult* answer, gpointer reader) {
              GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), answer, nullptr));
              unsigned scheme = 0;
              if (!reply) return;  // no portal (or cancelled): GTK's setting stands
              GVariantPtr value(g_variant_get_child_value(reply.get(), 0));
              if (read_uint(value.get(), &scheme)) static_cast<ColorScheme*>(reader)->apply(scheme);
            },
            self);
      },
      this);
}

ColorScheme::~ColorScheme() {
  // Calls still pending then finish with an error, and their callbacks return without touching
  // this object.
  g_cancellable_cancel(cancellable_.get());
  if (bus_ && subscription_) g_dbus_connection_signal_unsubscribe(bus_.get(), subscription_);
}

void ColorScheme::apply(unsigned portal_value) {
  // A portal value that states no preference falls back to GTK's saved setting.
  const bool dark = prefers_dark(portal_value).value_or(gtk_default_);
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark, nullptr);
}

}  // namespace pelto
