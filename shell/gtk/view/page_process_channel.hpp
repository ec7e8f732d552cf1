#pragma once

#include <functional>
#include <map>
#include <string>

#include "gtk/glib_ptr.hpp"

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitUserMessage WebKitUserMessage;
typedef struct _GVariant GVariant;

namespace pelto {

// One view's messages with the program's module in its page process: requests from the site's
// frames for what the program gives them (sharing, the badge, the clipboard), and messages the
// program sends the page. A request comes with the origin of the frame that sent it, as the engine
// gives it; one from a frame that gets no abilities, or sent before the view went to a page of
// another origin, is refused here and reaches no handler.
class PageProcessChannel {
 public:
  // Answers a request once, with site_ability_value or site_ability_refusal text; a request dropped
  // unanswered is refused as not allowed.
  using Reply = std::function<void(const std::string& answer)>;
  struct Request {
    std::string origin;
    std::string arguments;  // JSON text
    Reply reply;
  };
  using Handler = std::function<void(Request request)>;

  PageProcessChannel(WebKitWebView* view, std::string site_origin, std::string local_origin);
  ~PageProcessChannel();
  PageProcessChannel(const PageProcessChannel&) = delete;
  PageProcessChannel& operator=(const PageProcessChannel&) = delete;

  // `handler` takes the requests named `name`; one handler a name.
  void on(const std::string& name, Handler handler);
  // Sends the view's page the message `name`; `parameters` is sunk.
  void send(const char* name, GVariant* parameters);

 private:
  bool received(WebKitUserMessage* message);

  WebKitWebView* view_;
  std::string site_origin_;
  std::string local_origin_;
  std::map<std::string, Handler, std::less<>> handlers_;
};

}  // namespace pelto
