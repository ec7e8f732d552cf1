#pragma once

#include <functional>
#include <memory>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace pelto {

class Download;

// The downloads at the bottom of a view, newest first, a few rows high and scrolling beyond: each
// with its name and progress and a Cancel button while it arrives, then Open and Show in Folder,
// or why it ended, and a button that puts it out of sight. Made on the first download of its view.
class DownloadShelf {
 public:
  using Dismiss = std::function<void(const Download&)>;

  // `dismiss` is told when the user removes an ended download from the shelf.
  explicit DownloadShelf(Dismiss dismiss);
  ~DownloadShelf();
  DownloadShelf(const DownloadShelf&) = delete;
  DownloadShelf& operator=(const DownloadShelf&) = delete;

  // The shelf's widget, for its view to place; hidden while it shows nothing.
  GtkWidget* widget() const { return shelf_; }
  // Shows `download` as it is now, adding its row the first time. A shelf put away shows again
  // for a new download only.
  void show(Download& download);
  // Hides the shelf with its rows, until the next download.
  void put_away();

  struct Row;

 private:
  void remove(Row* row);

  Dismiss dismiss_;
  GtkWidget* shelf_;
  GtkWidget* rows_box_;  // inside the shelf
  std::vector<std::unique_ptr<Row>> rows_;
  bool put_away_ = false;
};

}  // namespace pelto
