#pragma once

#include <functional>

#include "core/window_event.hpp"

typedef struct _WebKitWebView WebKitWebView;

namespace pelto {

// Takes the files dropped on a view away from its page: the page gets no drag events and the view
// never navigates to a dropped file. Where the drag is, and what was dropped where, go to `listener`
// in physical pixels of the view.
class FileDrops {
 public:
  using Listener = std::function<void(const WindowEvent&)>;

  FileDrops(WebKitWebView* view, Listener listener);
  ~FileDrops();
  FileDrops(const FileDrops&) = delete;
  FileDrops& operator=(const FileDrops&) = delete;

 private:
  int scale_factor() const;

  WebKitWebView* view_;
  Listener listener_;
};

}  // namespace pelto
