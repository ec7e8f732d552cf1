#pragma once

#include <functional>
#include <optional>
#include <string>

typedef struct _WebKitWebView WebKitWebView;

namespace pelto {

// Decides every navigation of a web view, main frame and frames alike, before it starts: the
// command scheme is never a document, and a remote page cannot send the view or one of its frames
// to the local origin, whose pages hold the program's rights. A refused navigation leaves the page
// where it was. A link for another program ("mailto:", "tel:") is never loaded either: when the user
// clicked it, it is offered to the desktop; a page's script alone launches nothing. Any other
// scheme the engine does not show is refused without a question (link_destination).
class NavigationGuard {
 public:
  // Called with a link for another program that the user clicked.
  using OtherAppLink = std::function<void(const std::string& uri)>;

  // `local_scheme` is the scheme of the program's local pages.
  NavigationGuard(WebKitWebView* view, std::string local_scheme, OtherAppLink other_app_link);
  ~NavigationGuard();
  NavigationGuard(const NavigationGuard&) = delete;
  NavigationGuard& operator=(const NavigationGuard&) = delete;

  // The program itself is about to load `uri`.
  void expect_program_load(std::string uri) { program_load_ = std::move(uri); }

 private:
  WebKitWebView* view_;
  std::string local_scheme_;
  OtherAppLink other_app_link_;
  std::optional<std::string> program_load_;
  std::string shown_;  // the address of the main document last committed
};

}  // namespace pelto
