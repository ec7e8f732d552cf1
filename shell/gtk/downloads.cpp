/*
 * Takes a WebKit download from its start to a finished file in the Downloads folder, with a row on
 * a shelf showing its state. The data goes to a reserved partial file, which is moved to its final
 * name only after the length check. Each download is an Item held in items_ and driven by signals:
 * the destination is decided first, progress follows, and finished comes last, also after failed.
 * Handlers hold raw Item pointers, so an Item disconnects them when it is destroyed. The view is
 * borrowed and must outlive the Downloads object, whose destructor still uses it.
 */
#include "gtk/downloads.hpp"

#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <string>

#include "core/download_names.hpp"
#include "gtk/glib_ptr.hpp"
#include "gtk/link_opener.hpp"

namespace pelto {
namespace {

// GLib returns null when no download directory is configured. The fallback is Downloads under the
// home folder, which reserve_name creates if needed.
std::string downloads_folder() {
  const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (folder && *folder) return folder;
  GCharPtr fallback(g_build_filename(g_get_home_dir(), "Downloads", nullptr));
  return fallback.get();
}

bool exists(const std::string& path) { return g_file_test(path.c_str(), G_FILE_TEST_EXISTS); }

// Creates an empty partial file under the first name that is free both finished and partial, so
// that no other download takes it meanwhile. Returns the name, or empty when none could be made.
std::string reserve_name(const std::string& folder, const std::string& name) {
  g_mkdir_with_parents(folder.c_str(), 0755);
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    const std::string candidate = numbered_download_name(name, attempt);
    GCharPtr path(g_build_filename(folder.c_str(), candidate.c_str(), nullptr));
    const std::string partial = std::string(path.get()) + std::string(kPartialSuffix);
    // A finished file rules the name out here, and a partial one does so below, where
    // g_file_create fails rather than open an existing file. Testing and creating the partial in
    // one step keeps two downloads from reserving the same name.
    if (exists(path.get())) continue;
    auto file = GObjectPtr<GFile>::adopt(g_file_new_for_path(partial.c_str()));
    auto stream = GObjectPtr<GFileOutputStream>::adopt(
        g_file_create(file.get(), G_FILE_CREATE_PRIVATE, nullptr, nullptr));
    if (stream) return candidate;
  }
  return {};
}

// Moves the finished partial file to the first free numbered name; never replaces a file.
std::string finish_name(const std::string& folder, const std::string& partial, const std::string& name) {
  auto from = GObjectPtr<GFile>::adopt(g_file_new_for_path(partial.c_str()));
  // Numbering starts over at 0, because finished files may have appeared or gone since the
  // reservation. Only the partial name was held, so the result can differ from the name picked
  // then.
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    const std::string candidate = numbered_download_name(name, attempt);
    GCharPtr path(g_build_filename(folder.c_str(), candidate.c_str(), nullptr));
    auto to = GObjectPtr<GFile>::adopt(g_file_new_for_path(path.get()));
    GErrorOut error;
    // Without the overwrite flag the move fails when the target exists, and the loop tries the
    // next number. An error of another kind is not about a taken name, so it ends the search.
    if (g_file_move(from.get(), to.get(), G_FILE_COPY_NOFOLLOW_SYMLINKS, nullptr, nullptr, nullptr,
                    error.out()))
      return path.get();
    if (!g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_EXISTS)) return {};
  }
  return {};
}

// Whether the body ended before the length the server announced: the connection was cut. The
// announced length counts encoded bytes, so an encoded body is taken as it came.
bool cut_short(WebKitDownload* download) {
  WebKitURIResponse* response = webkit_download_get_response(download);
  if (!response) return false;
  const guint64 announced = webkit_uri_response_get_content_length(response);
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  // A length of 0 means none was announced, so there is nothing to compare. Otherwise 600 bytes
  // received of 1000 announced count as cut short, and 1000 of 1000 do not.
  if (!announced || (headers && soup_message_headers_get_one(headers, "Content-Encoding"))) return false;
  return webkit_download_get_received_data_length(download) < announced;
}

// Tells the desktop through the notification service; without one there is no one to tell.
void notify_finished(const std::string& name) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return;
  auto owned = GObjectPtr<GDBusConnection>::adopt(bus);
  // Null for the two array arguments makes GVariant send empty ones: no actions and no hints.
  // Without a callback, a failed call goes unnoticed.
  g_dbus_connection_call(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                         "org.freedesktop.Notifications", "Notify",
                         g_variant_new("(susssasa{sv}i)", "Quenlo", 0u, "folder-download",
                                       "Download finished", name.c_str(), nullptr, nullptr, -1),
                         nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

GtkWidget* small_button(const char* label) {
  GtkWidget* button = gtk_button_new_with_mnemonic(label);
  gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
  return button;
}

}  // namespace

// One download and its row on the shelf.
struct Downloads::Item {
  Downloads* owner;
  GObjectPtr<WebKitDownload> download;
  std::string folder;
  std::string name;     // the safe name, before numbering
  std::string partial;  // the file being written
  // Empty until the file has its final name. The destructor of Downloads takes an empty path
  // without the failed flag as a download still running.
  std::string path;     // the finished file
  bool failed = false;
  GtkWidget* row = nullptr;
  GObjectPtr<GtkWidget> row_ref;  // held past the window's own destruction of the row
  // Null before build_row and again after the window has destroyed the row; the failed and
  // finished handlers test it before they touch the row.
  GtkWidget* label = nullptr;
  GtkWidget* progress = nullptr;
  GtkWidget* cancel = nullptr;

  Item(Downloads* downloads, WebKitDownload* d)
      : owner(downloads), download(GObjectPtr<WebKitDownload>::ref(d)) {}
  ~Item() {
    // The engine may keep the download alive longer than this item, and its handlers carry this
    // pointer. The row is likewise disconnected before it is destroyed, so its destroy handler
    // does not run on an item being torn down.
    g_signal_handlers_disconnect_by_data(download.get(), this);
    if (row) {
      g_signal_handlers_disconnect_by_data(row, this);
      gtk_widget_destroy(row);
    }
  }

  void build_row(GtkWidget* shelf) {
    row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    row_ref = GObjectPtr<GtkWidget>::ref(row);
    // Once the window has taken the row down, nothing here touches its widgets again.
    g_signal_connect_swapped(
        row, "destroy",
        G_CALLBACK(+[](Item* self) { self->label = self->progress = self->cancel = nullptr; }), this);
    g_object_set(row, "margin", 4, nullptr);
    label = gtk_label_new(name.c_str());
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_MIDDLE);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_widget_set_hexpand(label, TRUE);
    progress = gtk_progress_bar_new();
    gtk_widget_set_size_request(progress, 60, -1);
    gtk_widget_set_valign(progress, GTK_ALIGN_CENTER);
    cancel = small_button("_Cancel");
    g_signal_connect_swapped(cancel, "clicked",
                             G_CALLBACK(+[](Item* self) { webkit_download_cancel(self->download.get()); }),
                             this);
    gtk_box_pack_start(GTK_BOX(row), label, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(row), progress, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), cancel, FALSE, FALSE, 0);
    gtk_widget_show_all(row);
    gtk_box_pack_start(GTK_BOX(shelf), row, FALSE, FALSE, 0);
  }

  // Swaps the running row's widgets for those of an ended one. It needs a live row and a settled
  // failed flag, which decides whether the open buttons appear, so the finished handler calls it
  // last and only while label is set.
  void ended() {
    gtk_widget_destroy(progress);
    gtk_widget_destroy(cancel);
    progress = cancel = nullptr;
    if (!failed) {
      GtkWidget* open = small_button("_Open");
      GtkWidget* show = small_button("Show in _Folder");
      g_signal_connect_swapped(
          open, "clicked", G_CALLBACK(+[](Item* self) { open_file_with_default_handler(self->path); }), this);
      g_signal_connect_swapped(show, "clicked",
                               G_CALLBACK(+[](Item* self) { show_file_in_folder(self->path); }), this);
      gtk_box_pack_start(GTK_BOX(row), open, FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(row), show, FALSE, FALSE, 0);
    }
    GtkWidget* close = gtk_button_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_BUTTON);
    gtk_widget_set_tooltip_text(close, "Remove from the list");
    gtk_widget_set_valign(close, GTK_ALIGN_CENTER);
    // The call to drop() destroys the item, and with it this row and button, so nothing may use
    // self afterwards.
    g_signal_connect_swapped(close, "clicked", G_CALLBACK(+[](Item* self) { self->owner->drop(self); }),
                             this);
    gtk_box_pack_start(GTK_BOX(row), close, FALSE, FALSE, 0);
    gtk_widget_show_all(row);
  }
};

Downloads::Downloads(GtkBox* layout, WebKitWebView* view, std::function<bool()> focused)
    : layout_(layout), view_(view), focused_(std::move(focused)) {
  // What the view cannot show is saved rather than dropped, and the page stays.
  g_signal_connect(view_, "decide-policy",
                   G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision,
                                  WebKitPolicyDecisionType type, Downloads*) -> gboolean {
                     // Returning FALSE leaves the decision to other handlers and the engine's
                     // default. Only a main-frame response of a type the view cannot display
                     // becomes a download here; unsupported content in a subframe does not.
                     if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
                     auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
                     if (webkit_response_policy_decision_is_mime_type_supported(response)) return FALSE;
                     if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
                     webkit_policy_decision_download(decision);
                     return TRUE;
                   }),
                   this);
  // A context can serve several views and reports the downloads of them all, so those of other
  // views are filtered out.
  g_signal_connect(webkit_web_view_get_context(view_), "download-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, Downloads* self) {
                     if (webkit_download_get_web_view(download) == self->view_) self->started(download);
                   }),
                   this);
}

Downloads::~Downloads() {
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_context(view_), this);
  g_signal_handlers_disconnect_by_data(view_, this);
  for (auto& item : items_) {
    if (!item->path.empty() || item->failed) continue;
    // Closing stops what is still arriving; no partial file stays behind.
    g_signal_handlers_disconnect_by_data(item->download.get(), item.get());
    // The item's handlers are already disconnected, so the cancellation does not reach them, and
    // the partial file they would have removed is removed here.
    webkit_download_cancel(item->download.get());
    if (!item->partial.empty()) g_remove(item->partial.c_str());
  }
  items_.clear();
}

// Made once and kept: drop() only hides it when the list is empty, and the next download shows it
// again.
GtkWidget* Downloads::shelf() {
  if (!shelf_) {
    shelf_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_style_context_add_class(gtk_widget_get_style_context(shelf_), "view");
    gtk_box_pack_end(layout_, shelf_, FALSE, FALSE, 0);
  }
  gtk_widget_show(shelf_);
  return shelf_;
}

void Downloads::drop(Item* item) {
  std::erase_if(items_, [item](const auto& held) { return held.get() == item; });
  if (items_.empty() && shelf_) gtk_widget_hide(shelf_);
}

void Downloads::started(WebKitDownload* download) {
  // The heap allocation gives the item a fixed address, which the handlers below rely on, since
  // items_ moves its elements as it grows.
  auto* item = items_.emplace_back(std::make_unique<Item>(this, download)).get();
  // Read once per download, so the partial and the finished file share a folder even if the
  // setting changes meanwhile.
  item->folder = downloads_folder();
  g_signal_connect(download, "decide-destination",
                   G_CALLBACK(+[](WebKitDownload* d, gchar* suggested, Item* self) -> gboolean {
                     self->name = safe_download_name(suggested ? suggested : "");
                     const std::string reserved = reserve_name(self->folder, self->name);
                     if (reserved.empty()) {
                       webkit_download_cancel(d);
                       return TRUE;
                     }
                     GCharPtr path(g_build_filename(self->folder.c_str(), reserved.c_str(), nullptr));
                     self->partial = std::string(path.get()) + std::string(kPartialSuffix);
                     GCharPtr uri(g_filename_to_uri(self->partial.c_str(), nullptr, nullptr));
                     // Needed because reserve_name has already created the file at that path, and
                     // the engine would otherwise refuse to write over it.
                     webkit_download_set_allow_overwrite(d, TRUE);
                     webkit_download_set_destination(d, uri.get());
                     self->build_row(self->owner->shelf());
                     return TRUE;
                   }),
                   item);
  g_signal_connect(download, "notify::estimated-progress",
                   G_CALLBACK(+[](WebKitDownload* d, GParamSpec*, Item* self) {
                     if (self->progress)
                       gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(self->progress),
                                                     webkit_download_get_estimated_progress(d));
                   }),
                   item);
  g_signal_connect(
      download, "failed", G_CALLBACK(+[](WebKitDownload*, GError* error, Item* self) {
        // The flag tells the finished handler, which WebKit runs after this one, to skip the move.
        // The partial is removed before the label test, since it has to go even if the window has
        // taken the row down.
        self->failed = true;
        if (!self->partial.empty()) g_remove(self->partial.c_str());
        if (!self->label) return;
        const bool cancelled =
            g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER);
        const std::string text =
            self->name + (cancelled ? " — cancelled" : std::string(" — failed: ") + error->message);
        gtk_label_set_text(GTK_LABEL(self->label), text.c_str());
      }),
      item);
  g_signal_connect(
      download, "finished", G_CALLBACK(+[](WebKitDownload*, Item* self) {
        // Tested before the move, so that a body found too short never gets a finished name.
        if (!self->failed && cut_short(self->download.get())) {
          self->failed = true;
          g_remove(self->partial.c_str());
          if (self->label)
            gtk_label_set_text(GTK_LABEL(self->label), (self->name + " — the server ended it early").c_str());
        }
        if (!self->failed) {
          self->path = finish_name(self->folder, self->partial, self->name);
          if (self->path.empty()) {
            self->failed = true;
            g_remove(self->partial.c_str());
            if (self->label)
              gtk_label_set_text(GTK_LABEL(self->label), (self->name + " — could not be saved").c_str());
          } else if (self->label) {
            // The label changes from the name before numbering to the one the file really got.
            GCharPtr base(g_path_get_basename(self->path.c_str()));
            gtk_label_set_text(GTK_LABEL(self->label), base.get());
            if (!self->owner->focused_()) notify_finished(base.get());
          }
        }
        if (self->label) self->ended();
      }),
      item);
}

}  // namespace pelto
