/*
 * Puts together the context the shell starts with, from literals and from data embedded at build
 * time, and returns it by value.
 */
#include "config/app_config.hpp"

#include "quenlo_config_embedded.hpp"

namespace quenlo {

pelto::Context make_context() {
  pelto::Context context;

  pelto::AppConfig& config = context.config;
  config.product_name = "Quenlo";
  config.identifier = "com.Tolvane.app.desktop";
  config.local_scheme = "quenlo";

  pelto::PackageInfo& package = context.package;
  package.name = config.product_name;
  package.version = {1, 0, 1, {}, {}};

  context.default_window_icon = {32, 32, config::window_icon()};
  context.window_icons_at_other_sizes = {config::window_icon_16(),  config::window_icon_24(),
                                         config::window_icon_48(),  config::window_icon_64(),
                                         config::window_icon_128(), config::window_icon_256()};
  context.bundle = local_bundle();
  // The text is parsed at run time, and malformed JSON throws out of make_context; the context
  // thread in lib.cpp catches that and start-up ends there.
  context.permissions = pelto::PermissionSet::from_json(nlohmann::json::parse(config::permissions()));
  return context;
}

}  // namespace quenlo
