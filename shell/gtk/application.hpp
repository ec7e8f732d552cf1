#pragma once

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/bundle.hpp"
#include "core/context.hpp"
#include "core/permissions.hpp"

typedef struct _GMenuModel GMenuModel;

namespace pelto {

class App;
class Window;
class WebContext;
class CommandRegistry;

// Everything the shell is given once, before it starts, and only reads afterwards.
struct Context {
  AppConfig config;
  PackageInfo package;
  RgbaImage default_window_icon;
  PermissionSet permissions;
  // Pages served at the local origin.
  std::span<const BundleEntry> bundle;
};

// A unit of platform behaviour registered with the application: page scripts, commands, exit work.
class Service {
 public:
  virtual ~Service() = default;
  virtual std::string_view name() const = 0;
  // Called once while the application is built, before the event loop starts.
  virtual void initialize(App& app) { (void)app; }
  // Script run in every document of every web view, before the page's own scripts.
  virtual std::string_view page_script() const { return {}; }
  // Called once as the application exits, before the event loop ends.
  virtual void on_exit(App& app) { (void)app; }
};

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
  WebContext& web_context() { return *web_context_; }
  CommandRegistry& commands() { return *commands_; }

  // Page scripts of every service, in registration order.
  std::vector<std::string_view> service_scripts() const;

  Window& adopt_window(std::unique_ptr<Window> window);
  // Open windows only: a destroyed window leaves these at once.
  Window* window(std::string_view label) const;
  const std::vector<std::unique_ptr<Window>>& windows() const { return windows_; }

  // Sends an event to every page that listens for it.
  void emit(std::string_view event, const nlohmann::json& payload);
  // Sends an event into one window's page only.
  void deliver(Window& window, std::string_view event, const nlohmann::json& payload);
  // Pages ask for events through the bridge; only events some page listens for are sent into
  // pages, so a burst of events nobody listens for costs no page work.
  void page_listen(std::string event) { ++page_listeners_[std::move(event)]; }
  void page_unlisten(const std::string& event);
  // Whether some page would receive `event`.
  bool has_listeners(std::string_view event) const { return page_listeners_.contains(event); }

  // The origin that may read what the local origin serves: that of the first window's start address.
  const std::string& local_pages_reader() const { return local_pages_reader_; }
  void set_local_pages_reader(std::string origin) { local_pages_reader_ = std::move(origin); }

  void set_menu(GMenuModel* menu);
  GMenuModel* menu() const { return menu_; }

 private:
  friend class Builder;
  friend class Window;
  void window_destroyed(Window* window);
  void exit();

  Context context_;
  std::vector<std::unique_ptr<Service>> services_;
  std::unique_ptr<WebContext> web_context_;
  std::unique_ptr<CommandRegistry> commands_;
  std::vector<std::unique_ptr<Window>> windows_;
  // Destroyed windows, kept until the loop is idle: their destroy handler is still running.
  std::vector<std::unique_ptr<Window>> closing_;
  std::map<std::string, int, std::less<>> page_listeners_;
  GMenuModel* menu_ = nullptr;
  std::string local_pages_reader_;
  bool exiting_ = false;
};

}  // namespace pelto
