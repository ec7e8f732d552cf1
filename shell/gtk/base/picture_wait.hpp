#pragma once

#include <functional>

#include "gtk/base/glib_ptr.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkFrameClock GdkFrameClock;

namespace pelto {

// Runs a step once a widget's window has drawn a number of pictures more: the time a Wayland
// compositor has taken in what the window committed before them.
class PictureWait {
 public:
  PictureWait() = default;
  ~PictureWait() { cancel(); }
  PictureWait(const PictureWait&) = delete;
  PictureWait& operator=(const PictureWait&) = delete;

  // Replaces a wait already running. Does nothing for a widget that is not realized.
  void start(GtkWidget* widget, int pictures, std::function<void()> then);
  void cancel();
  bool waiting() const { return handler_ != 0; }

 private:
  static void painted(GdkFrameClock* clock, PictureWait* self);

  GtkWidget* widget_ = nullptr;
  GObjectPtr<GdkFrameClock> clock_;
  unsigned long handler_ = 0;
  int pictures_left_ = 0;
  std::function<void()> then_;
};

}  // namespace pelto
