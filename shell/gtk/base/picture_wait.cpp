/*
 * Counts the "after-paint" signals of a widget's frame clock, queuing a redraw after each until
 * the last, then runs the stored step.
 */
#include "gtk/base/picture_wait.hpp"

#include <gtk/gtk.h>

#include <utility>

namespace pelto {

void PictureWait::start(GtkWidget* widget, int pictures, std::function<void()> then) {
  cancel();
  GdkFrameClock* clock = gtk_widget_get_frame_clock(widget);
  if (!clock) return;
  widget_ = widget;
  clock_ = GObjectPtr<GdkFrameClock>::ref(clock);
  pictures_left_ = pictures;
  then_ = std::move(then);
  handler_ = g_signal_connect(clock, "after-paint", G_CALLBACK(painted), this);
  gtk_widget_queue_draw(widget);
}

void PictureWait::cancel() {
  if (handler_) g_signal_handler_disconnect(clock_.get(), std::exchange(handler_, 0));
  clock_ = {};
  then_ = nullptr;
}

void PictureWait::painted(GdkFrameClock*, PictureWait* self) {
  if (--self->pictures_left_ > 0) return gtk_widget_queue_draw(self->widget_);
  // Moved out first because cancel() clears then_; the wait has ended before the step runs, so the
  // step may call start() again.
  auto then = std::move(self->then_);
  self->cancel();
  then();
}

}  // namespace pelto
