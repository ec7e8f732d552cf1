#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/desktop/download.hpp"
#include "gtk/base/glib_ptr.hpp"

typedef struct _WebKitDownload WebKitDownload;
typedef struct _GtkFileChooserNative GtkFileChooserNative;

namespace pelto {

class PartialDownloads;

// One download from its start to its end: it is written to a partial file under a safe name that
// replaces no file in `folder`, and moved to its final name when complete; on failure, cancelling
// or a body cut short the partial file goes. The partial file is listed in `partials` while it
// exists, for a later start to clean up after a run that died. A folder that cannot take it ends
// it with the reason. Whoever shows it listens for changes.
class Download {
 public:
  Download(WebKitDownload* download, std::string folder, PartialDownloads& partials);
  ~Download();
  Download(const Download&) = delete;
  Download& operator=(const Download&) = delete;

  WebKitDownload* engine_download() const { return download_.get(); }
  // How it ended; nothing while it still arrives.
  const std::optional<DownloadEnd>& end() const { return end_; }
  // The safe name before numbering; empty until the engine asked where to save.
  const std::string& name() const { return name_; }
  // What the user reads about it: its name, the final name once saved, or why it ended.
  const std::string& text() const { return text_; }
  double progress() const;
  // The finished file; empty unless saved.
  const std::string& path() const { return path_; }

  void cancel();
  // Asks the user where to save it once its name is known, in a file chooser that starts in the
  // folder and proposes the name; a file the user chose and confirmed replacing is replaced.
  void ask_where_to_save() { ask_ = true; }
  // Stops it if still arriving, with its partial file; nothing is told any more.
  void abandon();

  // Called on every change: a destination chosen, progress, the end.
  void on_change(std::function<void()> listener) { listener_ = std::move(listener); }

 private:
  bool choose_destination(const char* suggested);
  void ask_user(const std::string& proposed);
  void start_writing(const std::string& folder, const std::string& name, bool replaces);
  void failed(const char* message, bool cancelled);
  void finished();
  void ended(DownloadEnd end, std::string_view name, std::string_view reason = {});
  void remove_partial();
  void changed() const;

  GObjectPtr<WebKitDownload> download_;
  std::string folder_;
  bool ask_ = false;
  bool replaces_ = false;  // the user chose to replace the file of that name
  GObjectPtr<GtkFileChooserNative> chooser_;
  PartialDownloads& partials_;
  std::string name_;
  std::string partial_;
  std::string path_;
  std::string text_;
  std::optional<DownloadEnd> end_;
  std::function<void()> listener_;
};

}  // namespace pelto
