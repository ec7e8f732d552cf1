#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace pelto {

// `value` as compact JSON text for a page; text that is not UTF-8 is replaced, never refused.
inline std::string page_json(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace pelto
