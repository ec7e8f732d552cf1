#include "gtk/desktop/downloads.hpp"

#include <glib/gi18n.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <string>

#include "core/desktop/downloads.hpp"
#include "gtk/base/glib_ptr.hpp"
#include "gtk/desktop/desktop_notifications.hpp"

namespace pelto {
namespace {

// A main-frame answer that the view cannot show: saved, or failed on the shelf when it is an error,
// and the page stays.
gboolean save_what_cannot_be_shown(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, Downloads*) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  const ResponseFate fate =
      response_fate(webkit_uri_response_get_status_code(webkit_response_policy_decision_get_response(response)),
                    webkit_response_policy_decision_is_mime_type_supported(response),
                    webkit_response_policy_decision_is_main_frame_main_resource(response));
  if (fate == ResponseFate::engine) return FALSE;
  webkit_policy_decision_download(decision);
  return TRUE;
}

}  // namespace

Downloads::Downloads(WebKitWebContext* engine, DesktopNotifications& notifications, std::string folder,
                     std::filesystem::path partials_list)
    : engine_(engine),
      notifications_(notifications),
      folder_(std::move(folder)),
      partials_(std::move(partials_list)) {
  partials_.remove_left_behind(std::filesystem::file_time_type::clock::now());
  g_signal_connect(engine_, "download-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, Downloads* self) {
                     self->started(download);
                   }),
                   this);
}

Downloads::~Downloads() {
  if (forget_unnamed_) g_source_remove(forget_unnamed_);
  g_signal_handlers_disconnect_by_data(engine_, this);
  for (auto& item : items_) item.download->abandon();
}

void Downloads::attach(WebKitWebView* view, Display display) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(save_what_cannot_be_shown), this);
  views_.push_back({view, std::move(display)});
}

void Downloads::detach(WebKitWebView* view) {
  g_signal_handlers_disconnect_by_data(view, this);
  std::erase_if(views_, [view](const Attached& attached) { return attached.view == view; });
  // What another view's shelf shows goes on: a popup may close as soon as its download began.
  std::erase_if(items_, [view](Item& item) {
    // The shelf decides, and the origin only while no shelf is chosen. A popup's download shown by
    // the main view survives detaching the popup, but is abandoned when the main view goes.
    // abandon() drops the listener first, so nothing calls back into items_ during the erase.
    if (item.shown_by ? item.shown_by != view : item.view != view) return false;
    item.download->abandon();
    return true;
  });
}

void Downloads::hand_over(WebKitWebView* from, WebKitWebView* to) {
  for (auto& item : items_) {
    if (item.view != from) continue;
    item.view = to;
    if (item.shown_by == from) item.shown_by = nullptr;
    // On the other shelf at once: an ended download changes no more.
    changed(item);
  }
}

void Downloads::dismiss(const Download& download) {
  // A download still arriving is left alone. An ended one is destroyed here, so the caller's
  // reference is dead afterwards.
  std::erase_if(items_, [&](const Item& item) { return item.download.get() == &download && download.end(); });
}

void Downloads::save_as(WebKitWebView* view, const std::string& address) {
  auto download = GObjectPtr<WebKitDownload>::adopt(webkit_web_view_download_uri(view, address.c_str()));
  if (!download) return;
  for (auto& item : items_) {
    if (item.download->engine_download() != download.get()) continue;
    item.download->ask_where_to_save();
    return;
  }
  // Not started yet: asked once the engine tells of it.
  to_ask_.push_back(std::move(download));
}

const Downloads::Attached* Downloads::display_for(Item& item) {
  // Once on a shelf, it stays on that shelf while its view is there.
  for (const auto& candidate : views_)
    if (candidate.view == item.shown_by) return &candidate;
  // The first attached view is the default, and the download's own view wins only if on screen.
  // The choice is stored, so a popup that appears later does not pull its download over. The
  // returned pointer is valid until views_ changes.
  const Attached* chosen = views_.empty() ? nullptr : &views_.front();
  for (const auto& candidate : views_)
    if (candidate.view == item.view && candidate.display.on_screen()) chosen = &candidate;
  item.shown_by = chosen ? chosen->view : nullptr;
  return chosen;
}

void Downloads::started(WebKitDownload* download) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  auto& item = items_.emplace_back(
      Item{.download = std::make_unique<Download>(download, folder_, partials_), .view = view});
  Download* added = item.download.get();
  const auto asked = std::find_if(to_ask_.begin(), to_ask_.end(), [&](const auto& d) { return d.get() == download; });
  if (asked != to_ask_.end()) {
    added->ask_where_to_save();
    to_ask_.erase(asked);
  }
  added->on_change([this, added] {
    auto it = std::find_if(items_.begin(), items_.end(),
                           [added](const Item& i) { return i.download.get() == added; });
    if (it != items_.end()) changed(*it);
  });
}

void Downloads::changed(Item& item) {
  Download& download = *item.download;
  // Nothing to show until the engine has asked where to save it; nothing at all for a "Save As"
  // the user cancelled, which goes once the loop is idle (its listener is running).
  if (download.name().empty()) {
    if (download.end() && !forget_unnamed_) {
      forget_unnamed_ = g_idle_add(+[](gpointer data) -> gboolean {
        auto* self = static_cast<Downloads*>(data);
        self->forget_unnamed_ = 0;
        std::erase_if(self->items_, [](const Item& i) { return i.download->name().empty() && i.download->end(); });
        return G_SOURCE_REMOVE;
      }, this);
    }
    return;
  }
  const Attached* shown_by = display_for(item);
  if (!shown_by) return;
  shown_by->display.changed(download);
  if (!download.end() || item.end_told) return;
  item.end_told = true;
  if (announces_download_end(*download.end(), shown_by->display.seen()))
    notifications_.announce(_("Download finished"), download.text(), "folder-download");
}

}  // namespace pelto
