#include "gtk/desktop/download.hpp"

#include <glib/gstdio.h>
#include <webkit2/webkit2.h>

#include "core/desktop/download.hpp"
#include "core/desktop/downloads.hpp"

namespace pelto {
namespace {

bool exists(const std::string& path) { return g_file_test(path.c_str(), G_FILE_TEST_EXISTS); }

// Creates an empty partial file under the first name that is free both finished and partial, so
// that no other download takes it meanwhile. Returns the name, or empty when none could be made.
std::string reserve_name(const std::string& folder, const std::string& name) {
  g_mkdir_with_parents(folder.c_str(), 0755);
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    const std::string candidate = numbered_download_name(name, attempt);
    GCharPtr path(g_build_filename(folder.c_str(), candidate.c_str(), nullptr));
    const std::string partial = std::string(path.get()) + std::string(kPartialSuffix);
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
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    const std::string candidate = numbered_download_name(name, attempt);
    GCharPtr path(g_build_filename(folder.c_str(), candidate.c_str(), nullptr));
    auto to = GObjectPtr<GFile>::adopt(g_file_new_for_path(path.get()));
    GErrorOut error;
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
  return cut_short(webkit_uri_response_get_content_length(response), webkit_download_get_received_data_length(download),
                   headers && soup_message_headers_get_one(headers, "Content-Encoding"));
}

}  // namespace

Download::Download(WebKitDownload* download, std::string folder)
    : download_(GObjectPtr<WebKitDownload>::ref(download)), folder_(std::move(folder)) {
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

Download::~Download() { g_signal_handlers_disconnect_by_data(download_.get(), this); }

double Download::progress() const { return webkit_download_get_estimated_progress(download_.get()); }

void Download::cancel() { webkit_download_cancel(download_.get()); }

void Download::abandon() {
  listener_ = nullptr;
  if (end_) return;
  g_signal_handlers_disconnect_by_data(download_.get(), this);
  webkit_download_cancel(download_.get());
  if (!partial_.empty()) g_remove(partial_.c_str());
  end_ = DownloadEnd::cancelled;
}

bool Download::choose_destination(const char* suggested) {
  name_ = safe_download_name(suggested ? suggested : "");
  text_ = name_;
  const std::string reserved = reserve_name(folder_, name_);
  if (reserved.empty()) {
    webkit_download_cancel(download_.get());
    return true;
  }
  GCharPtr path(g_build_filename(folder_.c_str(), reserved.c_str(), nullptr));
  partial_ = std::string(path.get()) + std::string(kPartialSuffix);
  GCharPtr uri(g_filename_to_uri(partial_.c_str(), nullptr, nullptr));
  webkit_download_set_allow_overwrite(download_.get(), TRUE);
  webkit_download_set_destination(download_.get(), uri.get());
  changed();
  return true;
}

void Download::failed(const char* message, bool cancelled) {
  if (!partial_.empty()) g_remove(partial_.c_str());
  ended(cancelled ? DownloadEnd::cancelled : DownloadEnd::failed, name_, message);
}

void Download::finished() {
  // The engine reports "finished" after "failed" too.
  if (end_) return;
  if (arrived_cut_short(download_.get())) {
    g_remove(partial_.c_str());
    return ended(DownloadEnd::cut_short, name_);
  }
  path_ = finish_name(folder_, partial_, name_);
  if (path_.empty()) {
    g_remove(partial_.c_str());
    return ended(DownloadEnd::not_saved, name_);
  }
  GCharPtr base(g_path_get_basename(path_.c_str()));
  ended(DownloadEnd::saved, base.get());
}

void Download::ended(DownloadEnd end, std::string_view name, std::string_view reason) {
  end_ = end;
  text_ = download_end_text(end, name, reason);
  changed();
}

void Download::changed() const {
  if (listener_) listener_();
}

}  // namespace pelto
