/*
 * Lets scripts in a frame ask the view for something and get the answer back. A script call enters
 * ask, which sends the frame's origin and the JSON text to the view as one message; answered later
 * takes the reply and settle passes it to the script's callback. That callback is kept alive by a
 * reference of its own from the send until it is settled.
 */
#include "page_process/view_requests.hpp"

#include <webkit2/webkit-web-extension.h>

#include <memory>
#include <string>

#include "pelto_page_process_embedded.hpp"

namespace pelto {
namespace {

// Whom a frame's requests go to; the page may go before an answer comes.
struct Asker {
  GWeakRef page;
  std::string origin;
};

constexpr const char* kNoAnswer = R"({"error":"NotAllowedError","message":"The request was not answered."})";

// Uses up one reference to `settler`, so a caller must own the one it passes.
void settle(JSCValue* settler, const char* reply) {
  if (JSCValue* result = jsc_value_function_call(settler, G_TYPE_STRING, reply, G_TYPE_NONE)) g_object_unref(result);
  g_object_unref(settler);
}

void answered(GObject* source, GAsyncResult* result, gpointer data) {
  auto* settler = static_cast<JSCValue*>(data);
  GError* error = nullptr;
  WebKitUserMessage* reply =
      webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, &error);
  if (error) g_error_free(error);
  GVariant* parameters = reply ? webkit_user_message_get_parameters(reply) : nullptr;
  const char* text = kNoAnswer;
  if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(s)"))) g_variant_get(parameters, "(&s)", &text);
  // "&s" copies nothing, so the text still lies inside the reply; the reply may be released only
  // after this call.
  settle(settler, text);
  if (reply) g_object_unref(reply);
}

void ask(const char* name, const char* args, JSCValue* settler, Asker* asker) {
  // A weak reference yields a strong one or null, so both paths below release the page.
  auto* page = static_cast<WebKitWebPage*>(g_weak_ref_get(&asker->page));
  if (!page || !name || !args || !jsc_value_is_function(settler)) {
    if (page) g_object_unref(page);
    // The settler is only borrowed from the script's call here, so a reference is added for settle
    // to drop.
    if (jsc_value_is_function(settler)) settle(static_cast<JSCValue*>(g_object_ref(settler)), kNoAnswer);
    return;
  }
  WebKitUserMessage* message = webkit_user_message_new(name, g_variant_new("(ss)", asker->origin.c_str(), args));
  webkit_web_page_send_message_to_view(page, message, nullptr, answered, g_object_ref(settler));
  g_object_unref(page);
}

JSCValue* evaluate(JSCContext* context, std::string_view script) {
  return jsc_context_evaluate(context, script.data(), static_cast<gssize>(script.size()));
}

}  // namespace

JSCValue* view_request_function(const SiteFrame& frame) {
  // Kept on the heap because a GWeakRef must stay at one address once set up; the destroy callback
  // below clears and frees it when the function goes.
  auto* asker = new Asker{{}, frame.origin};
  g_weak_ref_init(&asker->page, frame.page);
  JSCValue* native = jsc_value_new_function(
      frame.context.get(), nullptr, G_CALLBACK(ask), asker,
      [](gpointer data) {
        auto* gone = static_cast<Asker*>(data);
        g_weak_ref_clear(&gone->page);
        delete gone;
      },
      G_TYPE_NONE, 3, G_TYPE_STRING, G_TYPE_STRING, JSC_TYPE_VALUE);
  JSCValue* maker = evaluate(frame.context.get(), page_scripts::view_request());
  JSCValue* request = jsc_value_function_call(maker, JSC_TYPE_VALUE, native, G_TYPE_NONE);
  g_object_unref(maker);
  g_object_unref(native);
  return request;
}

void run_ability_script(const SiteFrame& frame, std::string_view script, JSCValue* request, JSCValue* helper) {
  JSCValue* ability = evaluate(frame.context.get(), script);
  if (JSCValue* result =
          jsc_value_function_call(ability, JSC_TYPE_VALUE, request, JSC_TYPE_VALUE, helper, G_TYPE_NONE))
    g_object_unref(result);
  g_object_unref(ability);
}

}  // namespace pelto
