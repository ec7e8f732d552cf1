/*
 * Keeps one row of widgets for each download, in a scrolled box that its view places. show() is
 * both the way in and the way to refresh: it finds the row by the download's address or adds one,
 * then has the row redraw itself from the download's present state. A row changes its buttons
 * once, when it first sees that the download has ended. Its close button then leads to remove(),
 * which frees the row and tells the owner through the dismiss callback.
 */
#include "gtk/view/download_shelf.hpp"

#include <glib/gi18n.h>
#include <gtk/gtk.h>

#include <algorithm>

#include "gtk/base/glib_ptr.hpp"
#include "gtk/desktop/desktop_launch.hpp"
#include "gtk/desktop/download.hpp"

namespace pelto {
namespace {

// About three rows, in logical pixels.
constexpr int kMaxShelfHeight = 120;

// Centred vertically, so that the button keeps its own height instead of filling the row.
GtkWidget* small_button(const char* label) {
  GtkWidget* button = gtk_button_new_with_mnemonic(label);
  gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
  return button;
}

}  // namespace

// One download's row on the shelf.
struct DownloadShelf::Row {
  // Both pointers are borrowed: the shelf owns this row, and the download must outlive it.
  DownloadShelf* shelf;
  Download* download;
  GtkWidget* row;
  GObjectPtr<GtkWidget> row_ref;  // held past the window's own destruction of the row
  GtkWidget* label = nullptr;
  GtkWidget* progress = nullptr;
  GtkWidget* cancel = nullptr;
  // Set once the end buttons are in place, so that later updates do not add them again.
  bool ended = false;

  Row(DownloadShelf* owner, Download* shown) : shelf(owner), download(shown) {
    row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    row_ref = GObjectPtr<GtkWidget>::ref(row);
    // Once the window has taken the row down, nothing here touches its widgets again.
    g_signal_connect_swapped(
        row, "destroy", G_CALLBACK(+[](Row* self) { self->label = self->progress = self->cancel = nullptr; }),
        this);
    g_object_set(row, "margin", 4, nullptr);
    label = gtk_label_new(download->text().c_str());
    // Lets a long text shrink to the shelf's width and keeps its beginning and end readable. The
    // shelf never scrolls sideways, so a full-length label would ask for more width instead.
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_MIDDLE);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_widget_set_hexpand(label, TRUE);
    progress = gtk_progress_bar_new();
    gtk_widget_set_size_request(progress, 60, -1);
    gtk_widget_set_valign(progress, GTK_ALIGN_CENTER);
    cancel = small_button(_("_Cancel"));
    g_signal_connect_swapped(cancel, "clicked", G_CALLBACK(+[](Row* self) { self->download->cancel(); }),
                             this);
    gtk_box_pack_start(GTK_BOX(row), label, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(row), progress, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), cancel, FALSE, FALSE, 0);
    gtk_widget_show_all(row);
    // The newest on top, where the shelf shows without scrolling.
    gtk_box_pack_start(GTK_BOX(shelf->rows_box_), row, FALSE, FALSE, 0);
    // With B above A on the shelf, packing C gives B, A, C, and moving it to 0 gives C, B, A.
    // `rows_` keeps the order of arrival.
    gtk_box_reorder_child(GTK_BOX(shelf->rows_box_), row, 0);
  }

  ~Row() {
    // Disconnected first, so that destroying the widget does not call back into a row that is
    // going away. `row_ref` keeps the pointer valid even if the window has already destroyed the
    // widget.
    g_signal_handlers_disconnect_by_data(row, this);
    gtk_widget_destroy(row);
  }

  void update() {
    // Null once the window has taken the row down; the download may still report progress after
    // that.
    if (!label) return;
    gtk_label_set_text(GTK_LABEL(label), download->text().c_str());
    if (!download->end()) {
      gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(progress), download->progress());
    } else if (!ended) {
      ended = true;
      show_end();
    }
  }

  void show_end() {
    // Swaps the widgets of a running download for those of an ended one. Only a saved file gets
    // Open and Show in Folder, while every ending gets the close button.
    gtk_widget_destroy(progress);
    gtk_widget_destroy(cancel);
    progress = cancel = nullptr;
    if (download->end() == DownloadEnd::saved) {
      GtkWidget* open = small_button(_("_Open"));
      GtkWidget* show = small_button(_("Show in _Folder"));
      g_signal_connect_swapped(
          open, "clicked",
          G_CALLBACK(+[](Row* self) { open_file_with_default_handler(self->download->path()); }), this);
      g_signal_connect_swapped(
          show, "clicked", G_CALLBACK(+[](Row* self) { show_file_in_folder(self->download->path()); }), this);
      gtk_box_pack_start(GTK_BOX(row), open, FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(row), show, FALSE, FALSE, 0);
    }
    GtkWidget* close = gtk_button_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_BUTTON);
    gtk_widget_set_tooltip_text(close, _("Remove from the list"));
    atk_object_set_name(gtk_widget_get_accessible(close), _("Remove from the list"));
    gtk_widget_set_valign(close, GTK_ALIGN_CENTER);
    g_signal_connect_swapped(close, "clicked", G_CALLBACK(+[](Row* self) { self->shelf->remove(self); }),
                             this);
    gtk_box_pack_start(GTK_BOX(row), close, FALSE, FALSE, 0);
    gtk_widget_show_all(row);
  }
};

DownloadShelf::DownloadShelf(Dismiss dismiss)
    : dismiss_(std::move(dismiss)),
      shelf_(gtk_scrolled_window_new(nullptr, nullptr)),
      rows_box_(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)) {
  // A few rows, then it scrolls: however many downloads a page starts, the shelf never grows the
  // window or takes the page's place.
  auto* scrolled = GTK_SCROLLED_WINDOW(shelf_);
  gtk_scrolled_window_set_policy(scrolled, GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  // The shelf is as high as its rows up to the maximum: 70 px of rows take 70 px, while 300 px of
  // rows take 120 px and scroll.
  gtk_scrolled_window_set_propagate_natural_height(scrolled, TRUE);
  gtk_scrolled_window_set_max_content_height(scrolled, kMaxShelfHeight);
  gtk_style_context_add_class(gtk_widget_get_style_context(shelf_), "view");
  gtk_container_add(GTK_CONTAINER(shelf_), rows_box_);
  gtk_widget_show(rows_box_);
}

// The rows go first, taking down their widgets and handlers while the shelf's other members still
// stand.
DownloadShelf::~DownloadShelf() { rows_.clear(); }

void DownloadShelf::show(Download& download) {
  auto it =
      std::find_if(rows_.begin(), rows_.end(), [&](const auto& row) { return row->download == &download; });
  const bool added = it == rows_.end();
  Row* row = added ? rows_.emplace_back(std::make_unique<Row>(this, &download)).get() : it->get();
  row->update();
  // Only a new row undoes put_away(). Progress on a known download updates its row but leaves the
  // shelf hidden.
  if (added) put_away_ = false;
  if (!put_away_) gtk_widget_show(shelf_);
}

void DownloadShelf::put_away() {
  put_away_ = true;
  gtk_widget_hide(shelf_);
}

void DownloadShelf::remove(Row* row) {
  // Taken out before the erase, which frees `row`.
  const Download& download = *row->download;
  std::erase_if(rows_, [row](const auto& held) { return held.get() == row; });
  if (rows_.empty()) gtk_widget_hide(shelf_);
  // Told last, when no row points at the download any more.
  dismiss_(download);
}

}  // namespace pelto
