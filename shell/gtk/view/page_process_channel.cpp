/*
 * Joins the view's user messages to handlers looked up by name. The signal connected in the
 * constructor hands a message to received(), which checks its shape, wraps it in a reply and calls
 * the handler only when the origin test passes. send() goes the other way and waits for no answer.
 */
#include "gtk/view/page_process_channel.hpp"

#include <webkit2/webkit2.h>

#include <utility>

#include "core/bridge/site_abilities.hpp"
#include "core/url_origin.hpp"

namespace pelto {

PageProcessChannel::PageProcessChannel(WebKitWebView* view, std::string site_origin, std::string local_origin)
    : view_(view), site_origin_(std::move(site_origin)), local_origin_(std::move(local_origin)) {
  g_signal_connect(view_, "user-message-received",
                   G_CALLBACK(+[](WebKitWebView*, WebKitUserMessage* message, PageProcessChannel* self) -> gboolean {
                     return self->received(message);
                   }),
                   this);
}

PageProcessChannel::~PageProcessChannel() { g_signal_handlers_disconnect_by_data(view_, this); }

void PageProcessChannel::on(const std::string& name, Handler handler) { handlers_[name] = std::move(handler); }

void PageProcessChannel::send(const char* name, GVariant* parameters) {
  webkit_web_view_send_message_to_page(view_, webkit_user_message_new(name, parameters), nullptr, nullptr, nullptr);
}

bool PageProcessChannel::received(WebKitUserMessage* message) {
  const auto handler = handlers_.find(webkit_user_message_get_name(message));
  GVariant* parameters = webkit_user_message_get_parameters(message);
  // An unknown name or parameters other than two strings give false, which leaves the message to
  // the signal's other handlers.
  if (handler == handlers_.end() || !parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ss)")))
    return false;
  const char* origin = nullptr;
  const char* arguments = nullptr;
  // "&s" lends pointers into the message's own data; Request copies both into strings, so a
  // handler may keep them.
  g_variant_get(parameters, "(&s&s)", &origin, &arguments);
  // The closure's reference keeps the message alive for a handler that answers after this call has
  // returned.
  auto held = GObjectPtr<WebKitUserMessage>::ref(message);
  Reply reply = [held](const std::string& answer) {
    webkit_user_message_send_reply(held.get(), webkit_user_message_new(webkit_user_message_get_name(held.get()),
                                                                       g_variant_new("(s)", answer.c_str())));
  };
  const char* uri = webkit_web_view_get_uri(view_);
  if (!frame_gets_site_abilities(origin, url_origin(uri ? uri : ""), site_origin_, local_origin_)) {
    reply(site_ability_refusal("NotAllowedError", "Only the site's own pages may ask for this."));
    return true;
  }
  handler->second(Request{origin, arguments, std::move(reply)});
  return true;
}

}  // namespace pelto
