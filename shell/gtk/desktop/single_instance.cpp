#include "gtk/desktop/single_instance.hpp"

#include <gio/gio.h>

namespace pelto {
namespace {

constexpr const char* kPresentAction = "present";

}  // namespace

SingleInstance::SingleInstance(const std::string& identifier) {
  if (!g_application_id_is_valid(identifier.c_str())) return;
  application_ = GObjectPtr<GApplication>::adopt(g_application_new(identifier.c_str(), G_APPLICATION_DEFAULT_FLAGS));
  g_signal_connect(application_.get(), "activate", G_CALLBACK(+[](GApplication*, SingleInstance* self) {
                     if (self->on_handed_over_) self->on_handed_over_("");
                   }),
                   this);
  // A later start comes with the launcher's token, without which a Wayland compositor will not
  // raise a window for a process that has no input of its own.
  auto present = GObjectPtr<GSimpleAction>::adopt(g_simple_action_new(kPresentAction, G_VARIANT_TYPE_STRING));
  g_signal_connect(present.get(), "activate", G_CALLBACK(+[](GSimpleAction*, GVariant* token, SingleInstance* self) {
                     if (self->on_handed_over_) self->on_handed_over_(g_variant_get_string(token, nullptr));
                   }),
                   this);
  g_action_map_add_action(G_ACTION_MAP(application_.get()), G_ACTION(present.get()));
  // Without a session bus GLib registers the application as a local one and says nothing: the
  // process then runs on its own, as it would have without this claim.
  GErrorOut error;
  if (!g_application_register(application_.get(), nullptr, error.out())) {
    application_ = {};
    return;
  }
  remote_ = g_application_get_is_remote(application_.get());
}

SingleInstance::~SingleInstance() {
  if (application_) g_signal_handlers_disconnect_by_data(application_.get(), this);
}

void SingleInstance::hand_over() {
  if (!remote_) return;
  const char* token = g_getenv("XDG_ACTIVATION_TOKEN");
  if (!token) token = g_getenv("DESKTOP_STARTUP_ID");
  if (token && g_action_group_has_action(G_ACTION_GROUP(application_.get()), kPresentAction))
    g_action_group_activate_action(G_ACTION_GROUP(application_.get()), kPresentAction, g_variant_new_string(token));
  else
    g_application_activate(application_.get());
  // The call above only queues the message; it must leave before this process ends.
  if (GDBusConnection* bus = g_application_get_dbus_connection(application_.get()))
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
}

}  // namespace pelto
