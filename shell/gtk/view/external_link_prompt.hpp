#pragma once

#include <string>

#include "gtk/glib_ptr.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace pelto {

// Asks, in a dialog over the view's window, before a link the user clicked leaves for another
// program of the desktop ("Open this link in Mail?"); Cancel is the default, and only Open hands
// the link to the desktop's handler for its scheme. A scheme no program handles is said so
// instead. One question at a time: a link clicked while one is asked is dropped.
class ExternalLinkPrompt {
 public:
  explicit ExternalLinkPrompt(WebKitWebView* view) : view_(view) {}
  ~ExternalLinkPrompt();
  ExternalLinkPrompt(const ExternalLinkPrompt&) = delete;
  ExternalLinkPrompt& operator=(const ExternalLinkPrompt&) = delete;

  void ask(const std::string& uri);

 private:
  void answered(int response);

  WebKitWebView* view_;
  GObjectPtr<GtkWidget> dialog_;
  std::string uri_;
};

}  // namespace pelto
