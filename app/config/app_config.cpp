#include "config/app_config.hpp"

#include "quenlo_config_embedded.hpp"

namespace quenlo {

pelto::Context make_context() {
  pelto::Context context;

  pelto::AppConfig& config = context.config;
  config.product_name = "Quenlo";
  config.version = "1.0.1";
  config.identifier = "com.Tolvane.app.desktop";
  config.local_scheme = "quenlo";
  config.content_security_policy = std::nullopt;
  config.freeze_prototype = false;
  config.global_script_api = false;
  config.frontend_dist = "../src";

  pelto::PackageInfo& package = context.package;
  package.name = config.product_name;
  package.version = {1, 0, 1, {}, {}};
  package.authors = "quenlo-desktop";
  package.description = "Quenlo as a phone-sized desktop app";
  package.crate_name = "Tolvane";

  context.default_window_icon = {32, 32, config::window_icon()};
  context.bundle = local_bundle();
  context.permissions = pelto::PermissionSet::from_json(nlohmann::json::parse(config::permissions()));
  return context;
}

}  // namespace quenlo
