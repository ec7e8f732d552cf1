#pragma once

#include <functional>

#include "core/view/find_bar.hpp"
#include "gtk/base/glib_ptr.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitFindController WebKitFindController;

namespace pelto {

// A slim bar above the page that finds text in it: case-insensitive, wrapping around, with the
// match count. Escape closes it and clears the highlight.
class FindBar {
 public:
  using Placement = std::function<void(GtkWidget* bar)>;

  // `place` puts the bar, hidden, above `view`.
  FindBar(WebKitWebView* view, const Placement& place);
  ~FindBar();
  FindBar(const FindBar&) = delete;
  FindBar& operator=(const FindBar&) = delete;

  // Shows the bar with its text selected, ready for typing.
  void open();
  void close();
  bool is_open() const;
  // Whether `widget` is the bar or inside it.
  bool holds(GtkWidget* widget) const;
  void next();
  void previous();

 private:
  void search();
  bool searched_current_text() const;
  void closed();
  void show_position();

  WebKitWebView* view_;
  WebKitFindController* controller_;
  GtkWidget* bar_;
  GtkWidget* entry_;
  // Held, so that the destructor can still disconnect once the window has destroyed the widgets.
  GObjectPtr<GtkWidget> bar_ref_;
  GObjectPtr<GtkWidget> entry_ref_;
  GtkWidget* position_label_;
  FindPosition position_;
};

}  // namespace pelto
