#pragma once

#include <functional>

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace pelto {

// Says for a few seconds, over the top of the page, how to leave full screen: Escape when the page
// holds the screen (a video, a picture viewer), F11 when the window is full screen by the user's
// own F11, as browsers do. The hint covers the page without moving it and lets every click through;
// it is made the first time it is needed.
class FullScreenHint {
 public:
  using Placement = std::function<void(GtkWidget* hint)>;

  // `place` puts the hint over the page, once.
  FullScreenHint(WebKitWebView* view, Placement place);
  ~FullScreenHint();
  FullScreenHint(const FullScreenHint&) = delete;
  FullScreenHint& operator=(const FullScreenHint&) = delete;

 private:
  void watch_window();
  void stop_watching_window();
  void window_state_changed(bool fullscreen);
  void show(const char* text);
  void hide();

  WebKitWebView* view_;
  Placement place_;
  GtkWidget* hint_ = nullptr;  // owned by the overlay it is put in
  GtkWidget* label_ = nullptr;
  GtkWidget* window_ = nullptr;  // the view's window, watched for full screen; weak
  bool page_fullscreen_ = false;
  bool window_fullscreen_ = false;
  unsigned timer_ = 0;
};

}  // namespace pelto
