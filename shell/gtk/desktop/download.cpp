/*
 * Takes one WebKit download from the engine's question of where to save it to a file under its
 * final name. The engine's signals drive it: "decide-destination" reserves a name and points the
 * engine at a partial file, progress is passed to the listener, and "failed" or "finished" settles
 * the result. end_ is the latch they share: once it is set, a later end signal changes nothing.
 * Text and end are stored before the listener is called, so it reads a settled state.
 */
#include "gtk/desktop/download.hpp"

#include <glib/gi18n.h>
#include <glib/gstdio.h>
#include <webkit2/webkit2.h>

#include <cerrno>

#include "core/desktop/download.hpp"
#include "core/desktop/downloads.hpp"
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
  // A null error matches none of the codes above and lands here, which is how reserve_name reports
  // that it ran out of numbers.
  return error ? error->message : _("no free name was found in the Downloads folder");
}

// Creates an empty partial file under the first name that is free both finished and partial, so
// that no other download takes it meanwhile, and lists it in `partials` before it exists. Returns
// the name, or empty with the reason in `problem` when none could be made.
std::string reserve_name(const std::string& folder, const std::string& name, PartialDownloads& partials,
                         std::string& problem) {
  // Creates missing parent folders too, and succeeds when the folder is already there. It reports
  // through errno, which is turned into a GIO error so that folder_problem can judge both kinds of
  // failure.
  if (g_mkdir_with_parents(folder.c_str(), 0755) != 0) {
    GErrorOut error;
    g_set_error_literal(error.out(), G_IO_ERROR, g_io_error_from_errno(errno), g_strerror(errno));
    problem = folder_problem(error.get());
    return {};
  }
  GErrorOut last_error;
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    const std::string candidate = numbered_download_name(name, attempt);
    GCharPtr path(g_build_filename(folder.c_str(), candidate.c_str(), nullptr));
    const std::string partial = std::string(path.get()) + std::string(kPartialSuffix);
    // Skips a name that a finished file holds. Only the partial file is created below, so the
    // finished name itself stays open to others and finish_name has to look again.
    if (exists(path.get())) continue;
    auto file = GObjectPtr<GFile>::adopt(g_file_new_for_path(partial.c_str()));
    GErrorOut error;
    partials.add(partial);
    // g_file_create fails with EXISTS instead of opening a file that is there, so check and claim
    // are one step and two downloads cannot get the same partial file.
    auto stream = GObjectPtr<GFileOutputStream>::adopt(
        g_file_create(file.get(), G_FILE_CREATE_PRIVATE, nullptr, error.out()));
    if (stream) return candidate;
    partials.remove(partial);
    // Taken meanwhile: the next number. Anything else is the folder's: no number helps.
    if (!g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_EXISTS)) {
      problem = folder_problem(error.get());
      return {};
    }
  }
  problem = folder_problem(nullptr);
  return {};
}

// Moves the finished partial file to the first free numbered name; never replaces a file.
std::string finish_name(const std::string& folder, const std::string& partial, const std::string& name) {
  auto from = GObjectPtr<GFile>::adopt(g_file_new_for_path(partial.c_str()));
  // Counts from 0 again rather than from the reserved number: if attempt 2 was reserved and the
  // file of attempt 0 has been deleted since, the download ends under the name of attempt 0.
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    const std::string candidate = numbered_download_name(name, attempt);
    GCharPtr path(g_build_filename(folder.c_str(), candidate.c_str(), nullptr));
    auto to = GObjectPtr<GFile>::adopt(g_file_new_for_path(path.get()));
    GErrorOut error;
    // Without the overwrite flag an existing target gives EXISTS, which leads to the next number;
    // another error ends the search with an empty path.
    if (g_file_move(from.get(), to.get(), G_FILE_COPY_NOFOLLOW_SYMLINKS, nullptr, nullptr, nullptr,
                    error.out()))
      return path.get();
    if (!g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_EXISTS)) return {};
  }
  return {};
}

bool arrived_cut_short(WebKitDownload* download) {
  WebKitURIResponse* response = webkit_download_get_response(download);
  if (!response) return false;
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  // Content-Length counts encoded bytes, which need not equal the bytes received once decoded, so
  // cut_short is also told whether the body was encoded. A response without HTTP headers counts as
  // not encoded.
  return cut_short(webkit_uri_response_get_content_length(response),
                   webkit_download_get_received_data_length(download),
                   headers && soup_message_headers_get_one(headers, "Content-Encoding"));
}

}  // namespace

// The handlers carry a bare `this`, so they must be disconnected before the object goes; the
// reference in download_ keeps the engine's object alive until then.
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
                     self->failed(error->message, g_error_matches(error, WEBKIT_DOWNLOAD_ERROR,
                                                                  WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER));
                   }),
                   this);
  g_signal_connect_swapped(download, "finished", G_CALLBACK(+[](Download* self) { self->finished(); }), this);
}

// Only disconnects. Stopping a transfer and deleting its partial file is the work of abandon(),
// which has to come first for a download still arriving.
Download::~Download() { g_signal_handlers_disconnect_by_data(download_.get(), this); }

double Download::progress() const { return webkit_download_get_estimated_progress(download_.get()); }

// Sets no end itself: the engine answers with "failed" and the cancelled-by-user code, and
// failed() does the rest.
void Download::cancel() { webkit_download_cancel(download_.get()); }

void Download::abandon() {
  listener_ = nullptr;
  if (end_) return;
  // Disconnected before the cancel, so that the "failed" it causes does not come back into this
  // object. A download that had already ended returned above and keeps its saved file.
  g_signal_handlers_disconnect_by_data(download_.get(), this);
  webkit_download_cancel(download_.get());
  remove_partial();
  end_ = DownloadEnd::cancelled;
}

bool Download::choose_destination(const char* suggested) {
  name_ = safe_download_name(suggested ? suggested : "");
  text_ = name_;
  std::string problem;
  const std::string reserved = reserve_name(folder_, name_, partials_, problem);
  if (reserved.empty()) {
    // The end is set before the cancel: the "failed" that follows then finds end_ set and cannot
    // replace the reason with a plain cancellation.
    ended(DownloadEnd::not_written, name_, problem);
    webkit_download_cancel(download_.get());
    return true;
  }
  GCharPtr path(g_build_filename(folder_.c_str(), reserved.c_str(), nullptr));
  partial_ = std::string(path.get()) + std::string(kPartialSuffix);
  // g_filename_to_uri gives null for a relative path, so folder_ must be absolute.
  GCharPtr uri(g_filename_to_uri(partial_.c_str(), nullptr, nullptr));
  // reserve_name has already created the empty partial file, and without this the engine would
  // refuse a destination that exists.
  webkit_download_set_allow_overwrite(download_.get(), TRUE);
  webkit_download_set_destination(download_.get(), uri.get());
  changed();
  return true;
}

void Download::failed(const char* message, bool cancelled) {
  if (end_) return;
  // Does nothing if the failure came before a destination was chosen, since partial_ is still
  // empty then.
  remove_partial();
  ended(cancelled ? DownloadEnd::cancelled : DownloadEnd::failed, name_, message);
}

void Download::finished() {
  // The engine reports "finished" after "failed" too.
  if (end_) return;
  // Checked before the move, so that an incomplete body never gets a final name.
  if (arrived_cut_short(download_.get())) {
    remove_partial();
    return ended(DownloadEnd::cut_short, name_);
  }
  path_ = finish_name(folder_, partial_, name_);
  if (path_.empty()) {
    remove_partial();
    return ended(DownloadEnd::not_saved, name_);
  }
  // Unlisted only after the move: a run that dies before it leaves the partial file listed for the
  // next start.
  partials_.remove(partial_);
  // The final name may carry a number that name_ lacks, so the user is shown the name on disk.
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
  // The file goes before its entry; the other way round, a run dying in between would leave a file
  // that no list names.
  g_remove(partial_.c_str());
  partials_.remove(partial_);
}

void Download::changed() const {
  if (listener_) listener_();
}

}  // namespace pelto
