#include "core/window_description.hpp"

#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ascii.hpp"
#include "core/error.hpp"
#include "core/json_text.hpp"

namespace pelto {
namespace {

using Json = nlohmann::json;
using Reader = void (*)(const Json& value, std::string_view key, WindowDescription& out);

[[noreturn]] void fail(std::string_view problem, std::string_view key, std::string_view expected) {
  throw Error(std::string(problem) + " for key `" + std::string(key) + "`: expected " +
              std::string(expected));
}

[[noreturn]] void wrong_type(std::string_view key, std::string_view expected) {
  fail("invalid type", key, expected);
}

[[noreturn]] void wrong_value(std::string_view key, std::string_view expected) {
  fail("invalid value", key, expected);
}

template <auto Member>
void read_string(const Json& value, std::string_view key, WindowDescription& out) {
  if (!value.is_string()) wrong_type(key, "a string");
  out.*Member = value.get<std::string>();
}

template <auto Member>
void read_optional_string(const Json& value, std::string_view key, WindowDescription& out) {
  if (value.is_null()) {
    out.*Member = std::nullopt;
    return;
  }
  if (!value.is_string()) wrong_type(key, "a string or null");
  out.*Member = value.get<std::string>();
}

template <auto Member>
void read_number(const Json& value, std::string_view key, WindowDescription& out) {
  if (!value.is_number()) wrong_type(key, "a number");
  out.*Member = value.get<double>();
}

template <auto Member>
void read_optional_number(const Json& value, std::string_view key, WindowDescription& out) {
  if (value.is_null()) {
    out.*Member = std::nullopt;
    return;
  }
  if (!value.is_number()) wrong_type(key, "a number or null");
  out.*Member = value.get<double>();
}

template <auto Member>
void read_bool(const Json& value, std::string_view key, WindowDescription& out) {
  if (!value.is_boolean()) wrong_type(key, "a boolean");
  out.*Member = value.get<bool>();
}

template <auto Member>
void read_optional_bool(const Json& value, std::string_view key, WindowDescription& out) {
  if (value.is_null()) {
    out.*Member = std::nullopt;
    return;
  }
  if (!value.is_boolean()) wrong_type(key, "a boolean or null");
  out.*Member = value.get<bool>();
}

void read_theme(const Json& value, std::string_view key, WindowDescription& out) {
  constexpr std::string_view expected = R"(null, "Light" or "Dark")";
  if (value.is_null()) {
    out.theme = std::nullopt;
    return;
  }
  if (!value.is_string()) wrong_type(key, expected);
  const auto& name = value.get_ref<const std::string&>();
  if (name == "Light" || name == "light") {
    out.theme = Theme::light;
  } else if (name == "Dark" || name == "dark") {
    out.theme = Theme::dark;
  } else {
    wrong_value(key, expected);
  }
}

bool is_host_char(char c) {
  return ascii::is_alnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

bool is_ipv6_char(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == ':' || c == '.';
}

// The engine is handed only scheme, host and port, so anything else (credentials, a path, a query)
// would be dropped without a word; refuse it instead.
bool is_proxy_url(std::string_view url) {
  std::string_view rest;
  if (ascii::starts_with_ignoring_case(url, "http://")) {
    rest = url.substr(7);
  } else if (ascii::starts_with_ignoring_case(url, "socks5://")) {
    rest = url.substr(9);
  } else {
    return false;
  }
  if (rest.ends_with('/')) rest.remove_suffix(1);

  std::size_t host_end = 0;
  if (rest.starts_with('[')) {
    const auto close = rest.find(']');
    if (close == std::string_view::npos || close == 1) return false;
    for (std::size_t i = 1; i < close; ++i) {
      if (!is_ipv6_char(rest[i])) return false;
    }
    host_end = close + 1;
  } else {
    while (host_end < rest.size() && is_host_char(rest[host_end])) ++host_end;
    if (host_end == 0) return false;
  }

  if (host_end >= rest.size() || rest[host_end] != ':') return false;
  const auto port = rest.substr(host_end + 1);
  if (port.empty() || port.size() > 5) return false;
  unsigned number = 0;
  for (const char c : port) {
    if (!ascii::is_digit(c)) return false;
    number = number * 10 + static_cast<unsigned>(c - '0');
  }
  return number >= 1 && number <= 65535;
}

void read_proxy_url(const Json& value, std::string_view key, WindowDescription& out) {
  constexpr std::string_view expected = "null or an http:// or socks5:// URL with host and port";
  if (value.is_null()) {
    out.proxy_url = std::nullopt;
    return;
  }
  if (!value.is_string()) wrong_type(key, expected);
  const auto& url = value.get_ref<const std::string&>();
  if (!is_proxy_url(url)) wrong_value(key, expected);
  out.proxy_url = url;
}

bool is_number_member(const Json& object, const char* name) {
  const auto found = object.find(name);
  return found != object.end() && found->is_number();
}

// True when `object` has exactly the two members `first` and `second`, both numbers.
bool is_number_pair(const Json& object, const char* first, const char* second) {
  return object.is_object() && object.size() == 2 && is_number_member(object, first) &&
         is_number_member(object, second);
}

bool is_hex_digits(std::string_view text) {
  for (const char c : text) {
    if (std::isxdigit(static_cast<unsigned char>(c)) == 0) return false;
  }
  return true;
}

// A colour is [r, g, b] or [r, g, b, a] with each a byte, or "#rrggbb" / "#rrggbbaa".
bool is_color(const Json& value) {
  if (value.is_array()) {
    if (value.size() != 3 && value.size() != 4) return false;
    for (const auto& component : value) {
      if (component.is_number_unsigned()) {
        if (component.get<std::uint64_t>() > 255) return false;
      } else {
        return false;
      }
    }
    return true;
  }
  if (value.is_string()) {
    const std::string_view text = value.get_ref<const std::string&>();
    return (text.size() == 7 || text.size() == 9) && text.front() == '#' && is_hex_digits(text.substr(1));
  }
  return false;
}

void read_background_color(const Json& value, std::string_view key, WindowDescription& out) {
  if (!value.is_null() && !is_color(value)) {
    wrong_value(key, R"(null, an array of 3 or 4 bytes, or a "#rrggbb" or "#rrggbbaa" string)");
  }
  out.background_color = value;
}

void read_prevent_overflow(const Json& value, std::string_view key, WindowDescription& out) {
  if (!value.is_null() && !value.is_boolean() && !is_number_pair(value, "width", "height")) {
    wrong_value(key, "null, a boolean or an object with numbers `width` and `height`");
  }
  out.prevent_overflow = value;
}

void read_traffic_light_position(const Json& value, std::string_view key, WindowDescription& out) {
  if (!value.is_null() && !is_number_pair(value, "x", "y")) {
    wrong_value(key, "null or an object with numbers `x` and `y`");
  }
  out.traffic_light_position = value;
}

bool is_string_array(const Json& value) {
  if (!value.is_array()) return false;
  for (const auto& item : value) {
    if (!item.is_string()) return false;
  }
  return true;
}

bool is_window_effects(const Json& value) {
  if (!value.is_object()) return false;
  bool has_effects = false;
  for (const auto& [name, member] : value.items()) {
    bool fits = false;
    if (name == "effects") {
      fits = has_effects = is_string_array(member);
    } else if (name == "state") {
      fits = member.is_null() || member.is_string();
    } else if (name == "radius") {
      fits = member.is_null() || member.is_number();
    } else if (name == "color") {
      fits = member.is_null() || is_color(member);
    }
    if (!fits) return false;
  }
  return has_effects;
}

void read_window_effects(const Json& value, std::string_view key, WindowDescription& out) {
  if (!value.is_null() && !is_window_effects(value)) {
    wrong_value(key,
                "null or an object with an `effects` array of strings and optional `state`, `radius` and "
                "`color`");
  }
  out.window_effects = value;
}

void read_background_throttling(const Json& value, std::string_view key, WindowDescription& out) {
  constexpr std::string_view expected = R"(null, "disabled", "suspend" or "throttle")";
  if (value.is_null()) {
    out.background_throttling = value;
    return;
  }
  if (!value.is_string()) wrong_type(key, expected);
  const auto& policy = value.get_ref<const std::string&>();
  if (policy != "disabled" && policy != "suspend" && policy != "throttle") wrong_value(key, expected);
  out.background_throttling = value;
}

struct Field {
  std::string_view camel_name;
  Reader read;
};

using D = WindowDescription;

constexpr std::array kFields{
    Field{"label", read_string<&D::label>},
    Field{"title", read_string<&D::title>},
    Field{"url", read_string<&D::url>},
    Field{"userAgent", read_optional_string<&D::user_agent>},
    Field{"width", read_number<&D::width>},
    Field{"height", read_number<&D::height>},
    Field{"x", read_optional_number<&D::x>},
    Field{"y", read_optional_number<&D::y>},
    Field{"theme", read_theme},
    Field{"resizable", read_bool<&D::resizable>},
    Field{"fullscreen", read_bool<&D::fullscreen>},
    Field{"maximized", read_bool<&D::maximized>},
    Field{"minWidth", read_optional_number<&D::min_width>},
    Field{"minHeight", read_optional_number<&D::min_height>},
    Field{"maxWidth", read_optional_number<&D::max_width>},
    Field{"maxHeight", read_optional_number<&D::max_height>},
    Field{"decorations", read_bool<&D::decorations>},
    Field{"transparent", read_bool<&D::transparent>},
    Field{"titleBarStyle", read_string<&D::title_bar_style>},
    Field{"visible", read_bool<&D::visible>},
    Field{"focus", read_bool<&D::focus>},
    Field{"closable", read_bool<&D::closable>},
    Field{"minimizable", read_bool<&D::minimizable>},
    Field{"maximizable", read_bool<&D::maximizable>},
    Field{"alwaysOnTop", read_bool<&D::always_on_top>},
    Field{"alwaysOnBottom", read_bool<&D::always_on_bottom>},
    Field{"center", read_bool<&D::center>},
    Field{"skipTaskbar", read_bool<&D::skip_taskbar>},
    Field{"tabbingIdentifier", read_optional_string<&D::tabbing_identifier>},
    Field{"parent", read_optional_string<&D::parent>},
    Field{"dragDropEnabled", read_bool<&D::drag_drop_enabled>},
    Field{"browserExtensionsEnabled", read_bool<&D::browser_extensions_enabled>},
    Field{"devtools", read_bool<&D::devtools>},
    Field{"contentProtected", read_bool<&D::content_protected>},
    Field{"hiddenTitle", read_bool<&D::hidden_title>},
    Field{"incognito", read_bool<&D::incognito>},
    Field{"proxyUrl", read_proxy_url},
    Field{"useHttpsScheme", read_bool<&D::use_https_scheme>},
    Field{"zoomHotkeysEnabled", read_bool<&D::zoom_hotkeys_enabled>},
    Field{"acceptFirstMouse", read_bool<&D::accept_first_mouse>},
    Field{"create", read_bool<&D::create>},
    Field{"preventOverflow", read_prevent_overflow},
    Field{"visibleOnAllWorkspaces", read_bool<&D::visible_on_all_workspaces>},
    Field{"windowClassname", read_optional_string<&D::window_classname>},
    Field{"trafficLightPosition", read_traffic_light_position},
    Field{"additionalBrowserArgs", read_optional_string<&D::additional_browser_args>},
    Field{"shadow", read_optional_bool<&D::shadow>},
    Field{"windowEffects", read_window_effects},
    Field{"backgroundColor", read_background_color},
    Field{"backgroundThrottling", read_background_throttling},
    Field{"javascriptDisabled", read_bool<&D::javascript_disabled>},
    Field{"allowLinkPreview", read_bool<&D::allow_link_preview>},
    Field{"disableInputAccessoryView", read_bool<&D::disable_input_accessory_view>},
};

// "minWidth" is also written "min-width"; a name without capitals has only one form.
bool is_kebab_form(std::string_view key, std::string_view camel) {
  std::size_t k = 0;
  for (const char c : camel) {
    if (std::isupper(static_cast<unsigned char>(c)) != 0) {
      if (k + 1 >= key.size() || key[k] != '-') return false;
      if (key[k + 1] != ascii::to_lower(c)) return false;
      k += 2;
    } else {
      if (k >= key.size() || key[k] != c) return false;
      ++k;
    }
  }
  return k == key.size();
}

std::optional<std::size_t> find_field(std::string_view key) {
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    if (key == kFields[i].camel_name || is_kebab_form(key, kFields[i].camel_name)) return i;
  }
  return std::nullopt;
}

// nlohmann's messages start with "[json.exception.parse_error.101] "; the tag helps nobody here.
std::string without_exception_tag(const char* what) {
  std::string_view message(what);
  if (message.starts_with('[')) {
    const auto close = message.find("] ");
    if (close != std::string_view::npos) message.remove_prefix(close + 2);
  }
  return std::string(message);
}

// Parses the text and lists the object's own keys in the order written: the parsed object keeps
// only the last of two equal keys, so repeats are visible only here.
Json parse_object(std::string_view text, std::vector<std::string>& keys) {
  if (const auto problem = json_text_problem(text))
    throw Error("invalid window description: " + std::string(*problem));

  const auto collect_keys = [&keys](int depth, Json::parse_event_t event, Json& parsed) {
    if (depth == 1 && event == Json::parse_event_t::key) keys.push_back(parsed.get<std::string>());
    return true;
  };
  Json root;
  try {
    root = Json::parse(text.begin(), text.end(), collect_keys, /*allow_exceptions=*/true,
                       /*ignore_comments=*/false);
  } catch (const Json::exception& e) {
    throw Error("invalid window description: " + without_exception_tag(e.what()));
  }
  if (!root.is_object()) {
    throw Error(std::string("invalid window description: expected a JSON object, got ") + root.type_name());
  }
  return root;
}

}  // namespace

WindowDescription parse_window_description(std::string_view text) {
  std::vector<std::string> keys;
  const Json root = parse_object(text, keys);

  WindowDescription description;
  std::array<std::optional<std::string_view>, kFields.size()> seen_as;
  for (const auto& key : keys) {
    const auto index = find_field(key);
    if (!index) throw Error("unknown key `" + key + "` in the window description");
    if (const auto& earlier = seen_as[*index]) {
      throw Error("duplicate key `" + key + "` in the window description: `" + std::string(*earlier) +
                  "` is already given");
    }
    seen_as[*index] = key;
    kFields[*index].read(root.at(key), key, description);
  }
  return description;
}

}  // namespace pelto
