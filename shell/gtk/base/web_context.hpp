#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/desktop/user_folders.hpp"
#include "gtk/base/glib_ptr.hpp"

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;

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
  // What the engine's page processes find in the environment they inherit. Before any thread starts:
  // setting the environment races with a thread reading it.
  static void prepare_page_process_environment();

  WebContext(const AppFolders& folders, const SchemeRegistration& register_schemes, PageProcessModule module);
  ~WebContext();
  WebContext(const WebContext&) = delete;
  WebContext& operator=(const WebContext&) = delete;

  WebKitWebContext* get() const { return context_.get(); }

  // Turns spell checking on in the user's languages; later calls do nothing. A dictionary takes
  // as long to load as the page and several MB to hold, so it is asked for once the user types,
  // not at start.
  void start_spell_checking();
  // Spell checking starts at the first key typed into `view` or any other view given here; from
  // then on no view listens for keys on its account.
  void start_spell_checking_once_typed_in(WebKitWebView* view);

 private:
  void stop_waiting_for_keys();

  GObjectPtr<WebKitWebContext> context_;
  PageProcessModule module_;
  bool spell_checking_started_ = false;
  std::vector<WebKitWebView*> waiting_for_keys_;  // until destroyed
};

}  // namespace pelto
