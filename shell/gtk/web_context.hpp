#pragma once

#include <functional>
#include <string>

#include "core/desktop/user_folders.hpp"
#include "gtk/glib_ptr.hpp"

typedef struct _WebKitWebContext WebKitWebContext;

namespace pelto {

// The web engine session shared by every web view of the application: persistent profile,
// process sandbox and the program's own URI schemes.
class WebContext {
 public:

  using SchemeRegistration = std::function<void(WebKitWebContext*)>;

  // The program's module in each page process, and whose frames it gives the site's abilities.
  struct PageProcessModule {
    std::string folder;  // holds the module alone; empty for none
    std::function<std::string()> site_origin;  // asked as each page process starts
    std::string local_origin;
  };

  // The profile lives in `folders.data`, the cache in `folders.cache`. `register_schemes` is called
  // once, before any web view exists.
  WebContext(const AppFolders& folders, const SchemeRegistration& register_schemes, PageProcessModule module);

  WebKitWebContext* get() const { return context_.get(); }

  // Turns spell checking on in the user's languages; later calls do nothing. A dictionary takes
  // as long to load as the page and several MB to hold, so the application asks for it once the
  // user types, not at start.
  void start_spell_checking();

 private:
  GObjectPtr<WebKitWebContext> context_;
  PageProcessModule module_;
  bool spell_checking_started_ = false;
};

}  // namespace pelto
