#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/context.hpp"
#include "core/desktop/user_folders.hpp"
#include "core/url_scope.hpp"
#include "gtk/base/glib_ptr.hpp"
#include "gtk/bridge/page_events.hpp"
#include "gtk/service.hpp"
#include "gtk/view/view_services.hpp"
#include "gtk/window.hpp"

typedef struct _GMenuModel GMenuModel;

namespace pelto {

class App;
class ColorScheme;
class CommandRegistry;
class DesktopNotifications;
class Downloads;
class SingleInstance;
class SitePermissions;
class WebContext;

using MenuProvider = std::function<GMenuModel*(App&)>;
using SetupHook = std::function<void(App&)>;

class Builder {
 public:
  Builder& menu(MenuProvider provider);
  // A service replaces an earlier one of the same name.
  Builder& service(std::unique_ptr<Service> service);
  Builder& setup(SetupHook hook);
  // Builds the application and runs its event loop on the calling thread until the last window
  // closes; then ends the process with status 0.
  [[noreturn]] void run(Context context);

  const std::vector<std::unique_ptr<Service>>& services() const { return services_; }

 private:
  MenuProvider menu_;
  SetupHook setup_;
  std::vector<std::unique_ptr<Service>> services_;
};

class App {
 public:
  App(Context context, std::vector<std::unique_ptr<Service>> services);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  const Context& context() const { return context_; }
  // The user's folders, read once at start, and the application's own folders among them.
  const UserFolders& user_folders() const { return user_folders_; }
  const AppFolders& folders() const { return folders_; }
  WebContext& web_context() { return *web_context_; }
  CommandRegistry& commands() { return *commands_; }
  PageEvents& page_events() { return page_events_; }
  // The user's answers to the site's permission requests.
  SitePermissions& site_permissions() { return *site_permissions_; }
  // Addresses that may be handed to the default browser, read once at start.
  const UrlScope& link_scope() const { return link_scope_; }
  // What a new window is given: the services its view shares, and how it leaves.
  WindowHost window_host();

  // Page scripts of every service, in registration order.
  std::vector<std::string_view> service_scripts() const;

  Window& adopt_window(std::unique_ptr<Window> window);
  // Open windows only: a destroyed window leaves these at once.
  Window* window(std::string_view label) const;
  const std::vector<std::unique_ptr<Window>>& windows() const { return windows_; }

  // The site's origin, that of the first window's start address: the one origin that may read
  // what the local origin serves, and the one the user is asked about for permissions.
  const std::string& site_origin() const { return site_origin_; }
  void set_site_origin(std::string origin) { site_origin_ = std::move(origin); }

  // Takes the menu's reference.
  void set_menu(GMenuModel* menu);
  GMenuModel* menu() const { return menu_.get(); }

 private:
  friend class Builder;
  void window_destroyed(Window* window);
  void exit();

  Context context_;
  std::vector<std::unique_ptr<Service>> services_;
  UserFolders user_folders_;
  AppFolders folders_;
  std::string local_origin_;
  std::vector<std::unique_ptr<Window>> windows_;
  // Destroyed windows, kept until the loop is idle: their destroy handler is still running.
  std::vector<std::unique_ptr<Window>> closing_;
  PageEvents page_events_;
  std::unique_ptr<CommandRegistry> commands_;
  std::unique_ptr<WebContext> web_context_;
  GObjectPtr<GMenuModel> menu_;
  std::string site_origin_;
  UrlScope link_scope_;
  std::unique_ptr<SingleInstance> instance_;
  std::unique_ptr<SitePermissions> site_permissions_;
  std::unique_ptr<DesktopNotifications> notifications_;
  std::unique_ptr<Downloads> downloads_;
  std::unique_ptr<ColorScheme> color_scheme_;
  std::unique_ptr<ViewServices> view_services_;
  bool exiting_ = false;
};

}  // namespace pelto
