#pragma once

#include <functional>

#include "core/desktop/user_folders.hpp"
#include "gtk/base/glib_ptr.hpp"

typedef struct _WebKitWebContext WebKitWebContext;

namespace pelto {

// The web engine session shared by every web view of the application: persistent profile,
// process sandbox and the program's own URI schemes.
class WebContext {
 public:

  using SchemeRegistration = std::function<void(WebKitWebContext*)>;

  // The profile lives in `folders.data`, the cache in `folders.cache`. `register_schemes` is called
  // once, before any web view exists.
  WebContext(const AppFolders& folders, const SchemeRegistration& register_schemes);

  WebKitWebContext* get() const { return context_.get(); }

  // Turns spell checking on in the user's languages; later calls do nothing. A dictionary takes
  // as long to load as the page and several MB to hold, so the application asks for it once the
  // user types, not at start.
  void start_spell_checking();

 private:
  GObjectPtr<WebKitWebContext> context_;
  bool spell_checking_started_ = false;
};

}  // namespace pelto
