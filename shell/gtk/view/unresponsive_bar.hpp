#pragma once

#include <functional>

#include "gtk/base/glib_ptr.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace pelto {

// When the page process stops answering for a while, offers in a bar above the page to wait or to
// reload (which ends the stuck process). The bar goes as soon as the page answers again; it is
// made the first time it is needed.
class UnresponsiveBar {
 public:
  using Placement = std::function<void(GtkWidget* bar)>;

  // `place` puts the bar above the page, once.
  UnresponsiveBar(WebKitWebView* view, Placement place);
  ~UnresponsiveBar();
  UnresponsiveBar(const UnresponsiveBar&) = delete;
  UnresponsiveBar& operator=(const UnresponsiveBar&) = delete;

 private:
  void responsiveness_changed();
  void start_waiting();
  void show();
  void hide();
  void answered(int response);

  WebKitWebView* view_;
  Placement place_;
  GObjectPtr<GtkWidget> bar_;
  unsigned timer_ = 0;
};

}  // namespace pelto
