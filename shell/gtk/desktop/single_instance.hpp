#pragma once

#include <functional>
#include <string>

#include "gtk/base/glib_ptr.hpp"

typedef struct _GApplication GApplication;

namespace pelto {

// The program's claim to its identifier on the session bus. The first process to start holds it;
// a later one hands its start over to that one and ends, so two copies never share the state
// file or the web profile. With no session bus every process runs on its own.
class SingleInstance {
 public:
  explicit SingleInstance(const std::string& identifier);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Whether another process holds the identifier.
  bool is_remote() const { return remote_; }
  // Asks the process that holds the identifier to come forward, with the token the launcher gave this
  // process to raise a window with (XDG_ACTIVATION_TOKEN on Wayland, DESKTOP_STARTUP_ID on X11, if
  // any); returns once the request is sent.
  void hand_over();
  // `listener` runs on the main thread each time a later process hands its start over, with the
  // launcher's token, or "" when it had none.
  using HandOver = std::function<void(const std::string& activation_token)>;
  void on_handed_over(HandOver listener) { on_handed_over_ = std::move(listener); }

  // The registered application, for services that talk to the desktop under its name.
  GApplication* application() const { return application_.get(); }

 private:
  GObjectPtr<GApplication> application_;
  HandOver on_handed_over_;
  bool remote_ = false;
};

}  // namespace pelto
