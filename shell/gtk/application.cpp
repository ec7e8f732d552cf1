#include "gtk/application.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <future>
#include <memory>
#include <string_view>
#include <vector>

#include "core/fatal.hpp"
#include "core/scheme_names.hpp"
#include "core/services/link_opener.hpp"
#include "gtk/base/software_painting.hpp"
#include "gtk/base/web_context.hpp"
#include "gtk/bridge/bridge.hpp"
#include "gtk/bridge/local_bundle.hpp"
#include "gtk/bridge/scheme_handlers.hpp"
#include "gtk/desktop/color_scheme.hpp"
#include "gtk/desktop/desktop_notifications.hpp"
#include "gtk/desktop/downloads.hpp"
#include "gtk/desktop/pinch_guard.hpp"
#include "gtk/desktop/single_instance.hpp"
#include "gtk/desktop/site_permissions.hpp"
#include "gtk/desktop/user_folders.hpp"
#include "gtk/desktop/window_icons.hpp"
#include "gtk/window.hpp"

namespace pelto {
namespace {

// The label of the window whose web view is `view`, or "" for a view of no window.
std::string window_label_of(const App& app, WebKitWebView* view) {
  for (const auto& window : app.windows())
    if (window->web_view() == view) return window->label();
  return {};
}

}  // namespace

Builder& Builder::menu(MenuProvider provider) {
  menu_ = std::move(provider);
  return *this;
}

Builder& Builder::service(std::unique_ptr<Service> service) {
  std::erase_if(services_, [&](const auto& s) { return s->name() == service->name(); });
  services_.push_back(std::move(service));
  return *this;
}

Builder& Builder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

void Builder::run(Context context) {
  WebContext::prepare_page_process_environment();
  keep_gl_drivers_out_of_this_process();
  // A Wayland session gets a Wayland window: there no other program can read the keys typed into it,
  // and it is sharp at every scale. X11 where the session is X11.
  gdk_set_allowed_backends("wayland,x11");
  // The desktop file's id names the window (Wayland's app id, the instance part of X11's class),
  // so that docks, the top bar and notifications match the window to its menu entry and icon.
  g_set_prgname(context.config.identifier.c_str());
  g_set_application_name(context.config.product_name.c_str());
  // A program already running takes this start over: it comes forward, and this process ends
  // before it opens the display or touches a file.
  auto instance = std::make_unique<SingleInstance>(context.config.identifier);
  if (instance->is_remote()) {
    instance->hand_over();
    std::exit(0);
  }
  auto icons = decode_window_icons(context);
  if (!gtk_init_check(nullptr, nullptr)) fail("running the application failed: cannot open the display");
  install_pinch_guard();

  App* app = nullptr;
  try {
    // Lives until the process ends; the loop below never hands control back.
    app = new App(std::move(context), std::move(services_));
    app->instance_ = std::move(instance);
    app->instance_->on_handed_over([app](const std::string& activation_token) {
      if (!app->windows().empty()) app->windows().front()->bring_forward(activation_token);
    });
    set_default_window_icons(icons.get());
    if (menu_) app->set_menu(menu_(*app));
    for (const auto& service : app->services_) service->initialize(*app);
  } catch (const std::exception& e) {
    fail(std::string("running the application failed: ") + e.what());
  }

  struct Ready {
    App* app;
    SetupHook hook;
  };
  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer data) {
        auto* ready = static_cast<Ready*>(data);
        try {
          if (ready->hook) ready->hook(*ready->app);
        } catch (const std::exception& e) {
          fail_step(e.what());
        }
        return G_SOURCE_REMOVE;
      },
      new Ready{app, std::move(setup_)}, [](gpointer data) { delete static_cast<Ready*>(data); });

  gtk_main();
  std::exit(0);
}

App::App(Context context, std::vector<std::unique_ptr<Service>> services)
    : context_(std::move(context)),
      services_(std::move(services)),
      user_folders_(read_user_folders()),
      folders_(app_folders(user_folders_, context_.config.identifier)),
      local_origin_(local_origin(context_.config.local_scheme)),
      page_events_([this] {
        std::vector<WebKitWebView*> views;
        for (const auto& window : windows_) views.push_back(window->web_view());
        return views;
      }),
      commands_(std::make_unique<CommandRegistry>([this](std::string_view command, const Caller& caller) {
        return context_.permissions.check(command, caller);
      })) {
  // Before the engine starts: it would end the process over a folder it cannot share with its sandbox.
  check_app_folders(folders_);
  web_context_ = std::make_unique<WebContext>(folders_, [this](WebKitWebContext* engine) {
    register_scheme_handlers(
        engine, context_.config.local_scheme, {
                    .local_pages =
                        [this](WebKitURISchemeRequest* request) {
                          serve_local_bundle(context_.bundle, site_origin_, request);
                        },
                    .commands =
                        [this](WebKitURISchemeRequest* request) {
                          handle_command_request(
                              *commands_, request,
                              [this](WebKitWebView* view) { return window_label_of(*this, view); },
                              local_origin_);
                        },
                });
  }, WebContext::PageProcessModule{.folder = context_.page_process_folder,
                                    .site_origin = [this] { return site_origin_; },
                                    .local_origin = local_origin_});
  site_permissions_ = std::make_unique<SitePermissions>(folders_.config / "site_permissions.json", web_context_->get(),
                                                        [this] { return site_origin_; }, local_origin_);
  // Read once: a malformed scope fails the start, not a later click.
  link_scope_ = UrlScope::from_scopes({context_.permissions.scope(kLinkOpenerName)});
  const std::string& identifier = context_.config.identifier;
  // Reaches the desktop's notification service when the first notification is shown.
  notifications_ = std::make_unique<DesktopNotifications>(
      DesktopNotifications::Identity{context_.config.product_name, identifier, identifier},
      [this](WebKitWebView* view) {
        for (const auto& window : windows_)
          if (window->web_view() == view) window->bring_forward();
      });
  downloads_ = std::make_unique<Downloads>(web_context_->get(), *notifications_, downloads_folder(user_folders_),
                                           folders_.config / "partial_downloads");
  color_scheme_ = std::make_unique<ColorScheme>();
  view_services_ = std::unique_ptr<ViewServices>(new ViewServices{
      .engine = web_context_->get(),
      .local_scheme = context_.config.local_scheme,
      .site_permissions = *site_permissions_,
      .notifications = *notifications_,
      .downloads = *downloads_,
      .link_scope = link_scope_,
      .desktop_entry = identifier,
  });
}

App::~App() = default;

WindowHost App::window_host() {
  return {.views = *view_services_, .destroyed = [this](Window* window) { window_destroyed(window); }};
}

std::vector<std::string_view> App::service_scripts() const {
  std::vector<std::string_view> scripts;
  for (const auto& service : services_)
    if (auto script = service->page_script(); !script.empty()) scripts.push_back(script);
  return scripts;
}

Window& App::adopt_window(std::unique_ptr<Window> window) {
  // A dictionary is loaded once the user types in a window, not at start.
  web_context_->start_spell_checking_once_typed_in(window->web_view());
  windows_.push_back(std::move(window));
  return *windows_.back();
}

Window* App::window(std::string_view label) const {
  for (const auto& window : windows_)
    if (window->label() == label) return window.get();
  return nullptr;
}

void App::set_menu(GMenuModel* menu) { menu_ = GObjectPtr<GMenuModel>::adopt(menu); }

void App::window_destroyed(Window* window) {
  auto it = std::find_if(windows_.begin(), windows_.end(), [&](const auto& w) { return w.get() == window; });
  if (it != windows_.end()) {
    closing_.push_back(std::move(*it));
    windows_.erase(it);
  }
  // The window's own signal handler is still on the stack: drop it once the loop is idle.
  g_idle_add(
      [](gpointer data) {
        auto* self = static_cast<App*>(data);
        self->closing_.clear();
        if (self->windows_.empty()) self->exit();
        return G_SOURCE_REMOVE;
      },
      this);
}

void App::exit() {
  if (exiting_) return;
  exiting_ = true;
  for (const auto& service : services_) {
    try {
      service->on_exit(*this);
    } catch (const std::exception& e) {
      g_critical("%s", e.what());
    }
  }
  gtk_main_quit();
}

}  // namespace pelto
