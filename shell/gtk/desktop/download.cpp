/*
 * Carries one WebKitDownload from its first signal to a settled end. The engine's request for a
 * destination leads, directly or through a file chooser, to start_writing, which reserves an empty
 * partial file and points the engine at it; "finished" then checks the length and moves that file
 * to its final name. Outcomes other than abandon() pass through ended(), which sets end_ and the
 * text before it calls the listener. Once end_ is set, later "failed" and "finished" signals
 * change nothing.
 */
#include "gtk/desktop/download.hpp"

#include <glib/gi18n.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cerrno>

#include "core/desktop/download.hpp"
#include "core/desktop/partial_downloads.hpp"

namespace pelto {
namespace {

bool exists(const std::string& path) { return g_file_test(path.c_str(), G_FILE_TEST_EXISTS); }

// What the user reads when the folder cannot take a download.
std::string folder_problem(const GError* error) {
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED) ||
      g_error_matches(error, G_IO_ERROR, G_IO_ERROR_READ_ONLY))
    return _("the Downloads folder is read-only");
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NO_SPACE)) return _("the disk is full");
  // A null error matches neither test above and means that the numbered names ran out.
  return error ? error->message : _("no free name was found in the Downloads folder");
}

// Reserves a partial file for the first name that no finished file has, made empty so that the
// engine writes into a file of ours. Returns its path, or empty with the reason in `problem`.
std::string reserve_partial(const std::string& folder, const std::string& name, bool replaces,
                            PartialDownloads& partials, std::string& problem) {
  if (g_mkdir_with_parents(folder.c_str(), 0755) != 0) {
    GErrorOut error;
    // Turned into a GIO error so that folder_problem can sort it: EACCES, for one, becomes
    // PERMISSION_DENIED and reads as a read-only folder.
    g_set_error_literal(error.out(), G_IO_ERROR, g_io_error_from_errno(errno), g_strerror(errno));
    problem = folder_problem(error.get());
    return {};
  }
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    const std::string candidate = numbered_download_name(name, attempt);
    GCharPtr path(g_build_filename(folder.c_str(), candidate.c_str(), nullptr));
    // A file due for replacement does not block attempt 0; it stays untouched until finish_name
    // moves the complete download over it.
    if (exists(path.get()) && !(replaces && attempt == 0)) continue;
    // Listed before it is created, so a process that dies between the two steps leaves an entry
    // without a file, not a file that no list knows.
    const auto partial = partials.list_new(folder, candidate);
    const std::error_code made = partials.create(partial);
    if (!made) return partial;
    partials.remove(partial);
    // A partial name of another download's (its token came up twice): the next number.
    if (made == std::errc::file_exists) continue;
    GErrorOut error;
    g_set_error_literal(error.out(), G_IO_ERROR, g_io_error_from_errno(made.value()), g_strerror(made.value()));
    problem = folder_problem(error.get());
    return {};
  }
  problem = folder_problem(nullptr);
  return {};
}

// Moves the finished partial file to the first free numbered name; replaces a file only of the
// name the user chose to replace.
std::string finish_name(const std::string& folder, const std::string& partial, const std::string& name,
                        bool replaces) {
  auto from = GObjectPtr<GFile>::adopt(g_file_new_for_path(partial.c_str()));
  // Numbering starts again from 0, because names may have been taken or freed while the download
  // ran. The move itself refuses a taken name, so no separate check is needed.
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    const std::string candidate = numbered_download_name(name, attempt);
    GCharPtr path(g_build_filename(folder.c_str(), candidate.c_str(), nullptr));
    auto to = GObjectPtr<GFile>::adopt(g_file_new_for_path(path.get()));
    GErrorOut error;
    const auto flags = static_cast<GFileCopyFlags>(G_FILE_COPY_NOFOLLOW_SYMLINKS |
                                                   (replaces && attempt == 0 ? G_FILE_COPY_OVERWRITE : 0));
    if (g_file_move(from.get(), to.get(), flags, nullptr, nullptr, nullptr, error.out()))
      return path.get();
    // Only a taken name is worth another number; other errors end the search, and finished()
    // reports the empty result as not_saved.
    if (!g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_EXISTS)) return {};
  }
  return {};
}

bool arrived_cut_short(WebKitDownload* download) {
  WebKitURIResponse* response = webkit_download_get_response(download);
  // Without a response there is no length to compare, so the download counts as complete.
  if (!response) return false;
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  // Content-Length counts the bytes as encoded for transfer, so cut_short is also told whether the
  // body had a Content-Encoding.
  return cut_short(webkit_uri_response_get_content_length(response),
                   webkit_download_get_received_data_length(download),
                   headers && soup_message_headers_get_one(headers, "Content-Encoding"));
}

}  // namespace

// Takes its own reference to the engine's download. The handlers hold a bare `this`, which is why
// the destructor must disconnect them; `partials` is kept by reference and must outlive this
// object.
Download::Download(WebKitDownload* download, std::string folder, PartialDownloads& partials)
    : download_(GObjectPtr<WebKitDownload>::ref(download)), folder_(std::move(folder)), partials_(partials) {
  g_signal_connect(download, "decide-destination",
                   G_CALLBACK(+[](WebKitDownload*, gchar* suggested, Download* self) -> gboolean {
                     return self->choose_destination(suggested);
                   }),
                   this);
  g_signal_connect_swapped(download, "notify::estimated-progress",
                           G_CALLBACK(+[](Download* self) { self->changed(); }), this);
  g_signal_connect(download, "failed", G_CALLBACK(+[](WebKitDownload*, GError* error, Download* self) {
                     // Cancelling also arrives as "failed"; the error code alone tells it from a
                     // real failure.
                     self->failed(error->message, g_error_matches(error, WEBKIT_DOWNLOAD_ERROR,
                                                                  WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER));
                   }),
                   this);
  g_signal_connect_swapped(download, "finished", G_CALLBACK(+[](Download* self) { self->finished(); }), this);
}

Download::~Download() {
  g_signal_handlers_disconnect_by_data(download_.get(), this);
  if (chooser_) {
    g_signal_handlers_disconnect_by_data(chooser_.get(), this);
    // Destroying a native dialog closes it but releases no reference; chooser_ drops that one
    // afterwards.
    gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(chooser_.get()));
  }
}

double Download::progress() const { return webkit_download_get_estimated_progress(download_.get()); }

// Only asks the engine to stop: the partial file and end_ are dealt with when "failed" comes back.
void Download::cancel() { webkit_download_cancel(download_.get()); }

void Download::abandon() {
  listener_ = nullptr;
  if (end_) return;
  // Disconnected before cancelling, so failed() does not run; its cleanup is done here by hand. A
  // download that had already ended loses only its listener and keeps its file.
  g_signal_handlers_disconnect_by_data(download_.get(), this);
  webkit_download_cancel(download_.get());
  remove_partial();
  end_ = DownloadEnd::cancelled;
}

bool Download::choose_destination(const char* suggested) {
  const std::string proposed = safe_download_name(suggested ? suggested : "");
  if (ask_) {
    ask_user(proposed);
  } else {
    start_writing(folder_, proposed, false);
  }
  // True tells WebKit that the destination is being handled, even if the chooser is still open and
  // start_writing sets it later.
  return true;
}

void Download::ask_user(const std::string& proposed) {
  WebKitWebView* view = webkit_download_get_web_view(download_.get());
  // A view outside a window yields a toplevel that is no GtkWindow, so the type is checked before
  // it becomes the dialog's parent.
  GtkWidget* toplevel = view ? gtk_widget_get_toplevel(GTK_WIDGET(view)) : nullptr;
  chooser_ = GObjectPtr<GtkFileChooserNative>::adopt(
      gtk_file_chooser_native_new(_("Save File"), GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr,
                                  GTK_FILE_CHOOSER_ACTION_SAVE, _("_Save"), _("_Cancel")));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(chooser_.get());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser_.get()), TRUE);
  g_mkdir_with_parents(folder_.c_str(), 0755);
  gtk_file_chooser_set_current_folder(chooser, folder_.c_str());
  gtk_file_chooser_set_current_name(chooser, proposed.c_str());
  // Replacing a file is the user's choice, asked again in the chooser.
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  g_signal_connect(chooser_.get(), "response", G_CALLBACK(+[](GtkNativeDialog* dialog, int response, Download* self) {
                     GCharPtr chosen(response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))
                                                                     : nullptr);
                     g_signal_handlers_disconnect_by_data(dialog, self);
                     // Empties chooser_ so the destructor leaves this dialog alone, while `done`
                     // keeps it alive until the handler returns.
                     auto done = std::move(self->chooser_);
                     if (!chosen) {
                       // Cancelled: no download, and no row for it.
                       self->cancel();
                       return;
                     }
                     GCharPtr folder(g_path_get_dirname(chosen.get()));
                     GCharPtr name(g_path_get_basename(chosen.get()));
                     // Replacing is allowed only if the file exists now, when the user has
                     // confirmed it. A file that appears under a new name later is not
                     // overwritten.
                     self->start_writing(folder.get(), name.get(), exists(chosen.get()));
                   }),
                   this);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser_.get()));
}

void Download::start_writing(const std::string& folder, const std::string& name, bool replaces) {
  folder_ = folder;
  replaces_ = replaces;
  name_ = name;
  text_ = name_;
  std::string problem;
  partial_ = reserve_partial(folder_, name_, replaces_, partials_, problem);
  if (partial_.empty()) {
    // Ended before cancelling: the signals that the cancel sets off then find end_ set and cannot
    // overwrite the reason.
    ended(DownloadEnd::not_written, name_, problem);
    webkit_download_cancel(download_.get());
    return;
  }
  GCharPtr uri(g_filename_to_uri(partial_.c_str(), nullptr, nullptr));
  // The reserved partial file already exists, and the engine would otherwise refuse to write to
  // it.
  webkit_download_set_allow_overwrite(download_.get(), TRUE);
  webkit_download_set_destination(download_.get(), uri.get());
  changed();
}

void Download::failed(const char* message, bool cancelled) {
  if (end_) return;
  remove_partial();
  ended(cancelled ? DownloadEnd::cancelled : DownloadEnd::failed, name_, message);
}

void Download::finished() {
  // The engine reports "finished" after "failed" too.
  if (end_) return;
  if (arrived_cut_short(download_.get())) {
    remove_partial();
    return ended(DownloadEnd::cut_short, name_);
  }
  path_ = finish_name(folder_, partial_, name_, replaces_);
  if (path_.empty()) {
    remove_partial();
    return ended(DownloadEnd::not_saved, name_);
  }
  // Unlisted only after the move, so a partial file still in place always has its entry.
  partials_.remove(partial_);
  // The final name can carry a number that name_ lacks, so the text is built from the path.
  GCharPtr base(g_path_get_basename(path_.c_str()));
  ended(DownloadEnd::saved, base.get());
}

void Download::ended(DownloadEnd end, std::string_view name, std::string_view reason) {
  end_ = end;
  text_ = download_end_text(end, name, reason);
  changed();
}

void Download::remove_partial() {
  if (partial_.empty()) return;
  // The file goes before its entry: a process that dies in between leaves the entry for a later
  // start.
  g_remove(partial_.c_str());
  partials_.remove(partial_);
}

void Download::changed() const {
  if (listener_) listener_();
}

}  // namespace pelto
