#pragma once

#include <functional>
#include <memory>
#include <string>

#include "gtk/base/glib_ptr.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace pelto {

// Asks, in a bar of the view's frame above the page, before a link the user clicked leaves for
// another program of the desktop ("Open this link in Mail?"); Cancel has the keyboard, and only
// Open hands the link to the desktop's handler for its scheme. A scheme no program handles is said
// so instead, and so is a handover the desktop could not make. One question at a time: a link
// clicked while one is asked is dropped.
class ExternalLinkPrompt {
 public:
  using Placement = std::function<void(GtkWidget* bar)>;

  // `place` puts the bar above the page, once, when it is first needed.
  ExternalLinkPrompt(WebKitWebView* view, Placement place);
  ~ExternalLinkPrompt();
  ExternalLinkPrompt(const ExternalLinkPrompt&) = delete;
  ExternalLinkPrompt& operator=(const ExternalLinkPrompt&) = delete;

  void ask(const std::string& uri);

 private:
  void build();
  void show(const std::string& message, const std::string& detail, bool question);
  void open();
  void handover_failed(const std::string& app);
  void close();

  WebKitWebView* view_;
  Placement place_;
  GObjectPtr<GtkWidget> bar_;
  GtkWidget* message_ = nullptr;
  GtkWidget* detail_ = nullptr;
  GtkWidget* cancel_ = nullptr;
  GtkWidget* open_ = nullptr;
  GtkWidget* close_ = nullptr;
  bool asking_ = false;
  std::string uri_;
  std::string app_;  // the name of the program the question offers
  // Told apart from a prompt made later at the same address, for a failure reported after it went.
  std::shared_ptr<ExternalLinkPrompt*> self_ = std::make_shared<ExternalLinkPrompt*>(this);
};

}  // namespace pelto
