/*
 * Decides by exact comparison of origins whether a frame may use the site's abilities, and wraps
 * each answer as a JSON object with either "value" or "error".
 */
#include "core/bridge/site_abilities.hpp"

#include <nlohmann/json.hpp>

namespace pelto {

bool frame_gets_site_abilities(std::string_view frame_origin, std::string_view top_origin, std::string_view site_origin,
                               std::string_view local_origin) {
  // Without this test, an empty site origin would equal that of frames without one.
  if (site_origin.empty() || site_origin == local_origin) return false;
  return frame_origin == site_origin && top_origin == site_origin;
}

std::string site_ability_value(const nlohmann::json& value) { return nlohmann::json{{"value", value}}.dump(); }

std::string site_ability_refusal(std::string_view exception_name, std::string_view message) {
  return nlohmann::json{{"error", exception_name}, {"message", message}}.dump();
}

}  // namespace pelto
