/*
 * Turns the view's load and process signals into a small state machine kept in a few flags. A
 * failed load or a repeated crash goes through show_problem_page(), and load_started() and
 * load_finished() then tell the problem page's own load from a load of the site. Retries come from
 * one timer, set by the back-off, the network's return or a wake-up, and they act only while a
 * problem page that retries is shown. Apart from this, a script reports scroll positions, so that
 * the reload after a crash can go back to the last one.
 */
#include "gtk/view/page_recovery.hpp"

#include <gio/gio.h>
#include <glib/gi18n.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string_view>

#include "core/filled_text.hpp"
#include "gtk/base/program_name.hpp"

namespace pelto {
namespace {

constexpr unsigned kRetryAfterNetworkMs = 500;
// After waking up the network needs a moment to come back.
constexpr unsigned kRetryAfterWakeMs = 3000;

// The scroll position is read in a script world of its own, which the page's scripts cannot see or
// call, and told once a scroll has ended: a page process that crashes takes nothing of it along.
constexpr const char* kPlaceWorld = "pelto-reading-place";
// The same name stands in the watch script as webkit.messageHandlers.readingPlace and in the
// signal's detail; all three must change together.
constexpr const char* kPlaceHandler = "readingPlace";
// Each scroll event restarts the 300 ms timer, so one long scroll sends a single message, 300 ms
// after its last event.
constexpr const char* kWatchPlaceScript = R"js((() => {
  let quiet = 0;
  addEventListener("scroll", () => {
    clearTimeout(quiet);
    quiet = setTimeout(() => webkit.messageHandlers.readingPlace.postMessage({x: scrollX, y: scrollY}), 300);
  }, {passive: true});
})();)js";
// Scrolls to the place once the page is long enough for it: an endless feed builds its posts from
// script after its load. It gives up after ten seconds, and at once when the reader scrolls, types
// or clicks first: the program never scrolls against them.
constexpr const char* kRestorePlaceScript = R"js(((x, y) => {
  const events = ["wheel", "keydown", "mousedown", "touchstart"];
  let left = 50, timer = 0;
  const stop = () => {
    clearTimeout(timer);
    for (const type of events) removeEventListener(type, stop, true);
  };
  for (const type of events) addEventListener(type, stop, true);
  const step = () => {
    const room = Math.max(0, document.documentElement.scrollHeight - innerHeight);
    scrollTo(x, Math.min(y, room));
    if (room >= y || --left === 0) stop();
    else timer = setTimeout(step, 200);
  };
  step();
}))js";

// Sorts by error domain first, since codes of different domains share numbers. What no case names,
// such as the engine's other network errors, ends as LoadFailure::other.
LoadFailure classify(const GError* error) {
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) return LoadFailure::cancelled;
  if (error->domain == WEBKIT_POLICY_ERROR || error->domain == WEBKIT_PLUGIN_ERROR ||
      error->domain == WEBKIT_DOWNLOAD_ERROR)
    return LoadFailure::handled_elsewhere;
  if (error->domain == G_RESOLVER_ERROR) return LoadFailure::host_not_found;
  if (error->domain == G_TLS_ERROR) {
    switch (error->code) {
      case G_TLS_ERROR_BAD_CERTIFICATE:
      case G_TLS_ERROR_CERTIFICATE_REQUIRED:
        return LoadFailure::certificate;
      default:
        return LoadFailure::secure_connection;
    }
  }
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_CANCELLED:
        return LoadFailure::cancelled;
      case G_IO_ERROR_CONNECTION_REFUSED:
        return LoadFailure::connection_refused;
      case G_IO_ERROR_TIMED_OUT:
        return LoadFailure::timed_out;
      case G_IO_ERROR_NETWORK_UNREACHABLE:
      case G_IO_ERROR_HOST_UNREACHABLE:
        return LoadFailure::network_unreachable;
      case G_IO_ERROR_CONNECTION_CLOSED:  // the same code as G_IO_ERROR_BROKEN_PIPE
      case G_IO_ERROR_PARTIAL_INPUT:
        return LoadFailure::connection_lost;
      case G_IO_ERROR_HOST_NOT_FOUND:
        return LoadFailure::host_not_found;
      default:
        break;
    }
  }
  return LoadFailure::other;
}

// The default takes in a plain crash and any reason without a case of its own.
ProcessEnd process_end(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return ProcessEnd::out_of_memory;
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      return ProcessEnd::asked_by_program;
    default:
      return ProcessEnd::crashed;
  }
}

// The texts belong to the translation catalogue or the program, so the caller never frees them.
const char* process_end_reason(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return _("it used more memory than allowed");
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      return _("the program ended it");
    default:
      return _("it crashed");
  }
}

// The engine gives null before the view has an address, and a std::string must not be made from
// null.
std::string current_uri(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  return uri ? uri : "";
}

}  // namespace

// Both the view and its content manager are borrowed, and the destructor still uses them. Every
// handler gets `this` as its data, which is also the key they are disconnected by.
PageRecovery::PageRecovery(WebKitWebView* view)
    : view_(view), content_(webkit_web_view_get_user_content_manager(view)) {
  g_signal_connect(view_, "load-failed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, const char* uri, GError* error,
                                  PageRecovery* self) -> gboolean {
                     const LoadFailure failure = classify(error);
                     // Asked only whether this kind of failure has a text at all; load_failed()
                     // asks again with the real network state. FALSE leaves the failure to the
                     // engine's default handling.
                     if (!load_problem_text(failure, true, program_name())) return FALSE;
                     self->load_failed(uri ? uri : "", failure, error->message);
                     return TRUE;
                   }),
                   this);
  // A rejected certificate comes by this signal first. TRUE ends it here; after FALSE the engine
  // would send "load-failed" for the same load.
  g_signal_connect(view_, "load-failed-with-tls-errors",
                   G_CALLBACK(+[](WebKitWebView*, const char* uri, GTlsCertificate*, GTlsCertificateFlags errors,
                                  PageRecovery* self) -> gboolean {
                     GCharPtr flags(g_flags_to_string(G_TYPE_TLS_CERTIFICATE_FLAGS, errors));
                     self->load_failed(uri ? uri : "", LoadFailure::certificate,
                                       filled_text(_("TLS certificate rejected: {flags}"), {{"flags", flags.get()}}));
                     return TRUE;
                   }),
                   this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, PageRecovery* self) {
                     if (event == WEBKIT_LOAD_STARTED) self->load_started();
                     if (event == WEBKIT_LOAD_FINISHED) self->load_finished();
                   }),
                   this);
  g_signal_connect(view_, "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason, PageRecovery* self) {
                     self->process_ended(process_end(reason), process_end_reason(reason));
                   }),
                   this);
  watch_reading_place();
}

// The timer, the signals and the bus subscription all hold a bare `this`, so each must go before
// the object does. The network monitor is shared by the whole process and lives on, which is why
// its handler is taken off too.
PageRecovery::~PageRecovery() {
  cancel_retry();
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(content_, this);
  webkit_user_content_manager_unregister_script_message_handler_in_world(content_, kPlaceHandler, kPlaceWorld);
  if (network_) g_signal_handlers_disconnect_by_data(network_, this);
  if (sleep_subscription_) g_dbus_connection_signal_unsubscribe(system_bus_.get(), sleep_subscription_);
}

// The order matters: watch_system() comes first, because without a monitor the network counts as
// available, and the retry is scheduled last, because show_problem_page() cancels any timer.
void PageRecovery::load_failed(const std::string& uri, LoadFailure failure, const std::string& reason) {
  load_failed_ = true;
  reloading_after_crash_ = false;
  watch_system();
  const bool online = network_available();
  std::unique_ptr<GUri, GDeleter<g_uri_unref>> parsed(g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr));
  // The host is lent by `parsed` and valid as long as that lives. An address that does not parse,
  // or has no host, gives "".
  const char* host = parsed ? g_uri_get_host(parsed.get()) : nullptr;
  show_problem_page(uri, {*load_problem_text(failure, online, program_name()),
                          load_failure_detail(failure, host ? host : "", reason, uri), _("Try again")});
  retries_ = true;
  // Offline, only the network's return can help: no timer runs until then.
  if (online) schedule_retry();
}

void PageRecovery::show_problem_page(const std::string& uri, const ProblemPage& page) {
  // A timer left from an earlier failure would otherwise reload the new page too early.
  cancel_retry();
  problem_page_pending_ = true;
  showing_problem_page_ = true;
  // With the failed address as its base, "Try again" reloads it and back and forward stay sane.
  webkit_web_view_load_alternate_html(view_, problem_page_html(page).c_str(), uri.c_str(), uri.c_str());
}

// After a failure the first start is the problem page's own: it only clears the pending flag, and
// showing_problem_page_ stays true. The next start, from a retry or the user, is a real load and
// clears the rest.
void PageRecovery::load_started() {
  if (problem_page_pending_) {
    problem_page_pending_ = false;
    return;
  }
  showing_problem_page_ = false;
  load_failed_ = false;
}

void PageRecovery::load_finished() {
  // The engine reports a finish after a failed load as well, and for the problem page. Neither is
  // a success: going on here would reset the back-off and stop the retry just scheduled.
  if (showing_problem_page_ || load_failed_) return;
  // Only where the page that finished is the one that crashed: the reader may have gone elsewhere.
  if (reloading_after_crash_)
    if (const auto place = places_.after_crash(current_uri(view_))) restore_reading_place(*place);
  reloading_after_crash_ = false;
  retries_ = false;
  // The next failure starts again from the schedule's first delay.
  schedule_.reset();
  cancel_retry();
}

void PageRecovery::process_ended(ProcessEnd end, const char* why) {
  // The steady clock keeps the time between two crashes right when the system's clock is set.
  switch (crashes_.on_end(end, std::chrono::steady_clock::now())) {
    case CrashResponse::nothing:
      return;
    case CrashResponse::reload:
      g_printerr("The page process ended (%s); loading the page again.\n", why);
      // load_started() leaves this flag alone, so it lasts until the reload finishes or fails.
      reloading_after_crash_ = true;
      webkit_web_view_reload(view_);
      return;
    case CrashResponse::show_problem_page:
      g_printerr("The page process ended again (%s); waiting for the user to reload.\n", why);
      reloading_after_crash_ = false;
      // With this off, neither the network's return nor a wake-up reloads a page that keeps
      // crashing.
      retries_ = false;
      show_problem_page(current_uri(view_), {crash_problem_text(), filled_text(_("The page process ended: {reason}"), {{"reason", why}}), _("Reload")});
      return;
  }
}

void PageRecovery::watch_reading_place() {
  std::unique_ptr<WebKitUserScript, GDeleter<webkit_user_script_unref>> script(webkit_user_script_new_for_world(
      kWatchPlaceScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kPlaceWorld,
      nullptr, nullptr));
  // The manager takes its own reference, so the script may be released when this method returns.
  webkit_user_content_manager_add_script(content_, script.get());
  webkit_user_content_manager_register_script_message_handler_in_world(content_, kPlaceHandler, kPlaceWorld);
  const std::string signal = std::string("script-message-received::") + kPlaceHandler;
  g_signal_connect(content_, signal.c_str(),
                   G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* message, PageRecovery* self) {
                     // The value is lent by the message, while the two properties read from it are
                     // new references, which adopt() takes over.
                     JSCValue* place = webkit_javascript_result_get_js_value(message);
                     if (!jsc_value_is_object(place)) return;
                     GObjectPtr<JSCValue> x = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(place, "x"));
                     GObjectPtr<JSCValue> y = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(place, "y"));
                     if (!jsc_value_is_number(x.get()) || !jsc_value_is_number(y.get())) return;
                     self->places_.scrolled(current_uri(self->view_), jsc_value_to_double(x.get()),
                                            jsc_value_to_double(y.get()));
                   }),
                   this);
}

// The script is a function in parentheses, and the appended text calls it with the place. For y =
// 3000 on a page 2000 high in a window of 800, the room is 1200: it scrolls to 1200 and looks
// again after 200 ms, until the room reaches 3000 or the 50 steps are used up.
void PageRecovery::restore_reading_place(const ReadingPlace& place) {
  char call[64];
  std::snprintf(call, sizeof call, "(%.1f, %.1f);", place.x, place.y);
  const std::string script = std::string(kRestorePlaceScript) + call;
  webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, kPlaceWorld, nullptr, nullptr, nullptr, nullptr);
}

void PageRecovery::schedule_retry() {
  const auto delay = std::chrono::duration_cast<std::chrono::milliseconds>(schedule_.next());
  retry_soon(static_cast<unsigned>(delay.count()));
}

// Replaces a timer still running, so at most one retry is ever waiting. Called directly, it leaves
// the back-off schedule where it was.
void PageRecovery::retry_soon(unsigned milliseconds) {
  cancel_retry();
  retry_timer_ = g_timeout_add(milliseconds, +[](gpointer data) -> gboolean {
    auto* self = static_cast<PageRecovery*>(data);
    // Returning G_SOURCE_REMOVE ends this source; a kept id would make a later cancel_retry()
    // remove a source that is gone.
    self->retry_timer_ = 0;
    self->retry();
    return G_SOURCE_REMOVE;
  }, this);
}

// Both flags are tested when the timer fires, not when it is set: load_started() cancels no timer,
// so one may fire after the user has begun another load.
void PageRecovery::retry() {
  // Only the problem page is ever reloaded by the program: a working page may hold what the
  // user was typing.
  if (showing_problem_page_ && retries_) webkit_web_view_reload(view_);
}

void PageRecovery::cancel_retry() {
  if (retry_timer_) g_source_remove(retry_timer_);
  retry_timer_ = 0;
}

bool PageRecovery::network_available() { return !network_ || g_network_monitor_get_network_available(network_); }

void PageRecovery::watch_system() {
  // The monitor pointer also marks that this has run, so later failures connect nothing twice, and
  // a missing system bus is not tried again.
  if (network_) return;
  network_ = g_network_monitor_get_default();
  // Every backend tells a change of availability through the property; "network-changed" only
  // comes with changes of the routing table.
  g_signal_connect(network_, "notify::network-available", G_CALLBACK(+[](GNetworkMonitor* network, GParamSpec*, PageRecovery* self) {
                     self->network_changed(g_network_monitor_get_network_available(network));
                   }),
                   this);
  // logind announces sleep and wake-up on the system bus; without one there is nothing to hear.
  GErrorOut error;
  system_bus_ = GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, error.out()));
  if (!system_bus_) return;
  sleep_subscription_ = g_dbus_connection_signal_subscribe(
      system_bus_.get(), "org.freedesktop.login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
      "/org/freedesktop/login1", nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      [](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters, gpointer data) {
        // logind sends true before sleep and false after it. Starting from TRUE, a signal of
        // another shape is not taken for a wake-up.
        gboolean going_to_sleep = TRUE;
        if (g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) g_variant_get(parameters, "(b)", &going_to_sleep);
        if (!going_to_sleep) static_cast<PageRecovery*>(data)->woke_up();
      },
      this, nullptr);
}

// Each notice restarts the wait: a second one 200 ms after the first puts the retry at 700 ms. A
// back-off timer still waiting is replaced as well.
void PageRecovery::network_changed(bool available) {
  if (available && showing_problem_page_ && retries_) retry_soon(kRetryAfterNetworkMs);
}

// This also starts a retry where none was waiting, as after a failure while offline.
void PageRecovery::woke_up() {
  if (showing_problem_page_ && retries_) retry_soon(kRetryAfterWakeMs);
}

}  // namespace pelto
