#include "core/view/origin_bar.hpp"

#include "core/host_display.hpp"
#include "core/scheme_names.hpp"
#include "core/url_origin.hpp"

namespace pelto {
namespace {

struct Origin {
  std::string scheme;
  std::string host;  // IPv6 addresses keep their brackets
  std::string port;  // "" when the URL names none
};

std::optional<Origin> split_origin(std::string_view url) {
  const std::string origin = url_origin(url);
  if (origin.empty()) return std::nullopt;
  const auto separator = origin.find("://");
  Origin parts{origin.substr(0, separator), origin.substr(separator + 3), {}};
  // The port follows the last colon, unless that colon is inside an IPv6 address.
  if (const auto colon = parts.host.rfind(':');
      colon != std::string::npos && parts.host.find(']', colon) == std::string::npos) {
    parts.port = parts.host.substr(colon + 1);
    parts.host.erase(colon);
  }
  // "site.example." names the same host as "site.example".
  if (parts.host.ends_with('.')) parts.host.pop_back();
  if (parts.host.empty()) return std::nullopt;
  return parts;
}

bool is_web(std::string_view scheme) { return scheme == "http" || scheme == "https"; }

bool same_site(const Origin& page, const Origin& site, const BaseDomainOf& base_domain) {
  if (page.scheme == "http" && site.scheme != "http") return false;
  if (page.host == site.host) return true;
  const std::string page_domain = base_domain(page.host);
  return !page_domain.empty() && page_domain == base_domain(site.host);
}

ForeignOrigin named(const Origin& page, const BaseDomainOf& base_domain) {
  const std::string host = host_for_display(page.host);
  const std::string domain = base_domain(page.host);
  return {
      .domain = domain.empty() ? host : host_for_display(domain),
      .origin = page.scheme + "://" + host + (page.port.empty() ? "" : ":" + page.port),
      .not_secure = page.scheme == "http",
  };
}

}  // namespace

std::optional<ForeignOrigin> foreign_origin(std::string_view page, std::string_view site, std::string_view local_scheme,
                                            const BaseDomainOf& base_domain, std::string_view made_by) {
  std::string scheme = url_scheme(page);
  // A blob's origin is that of the page that made it.
  if (scheme == "blob") {
    page.remove_prefix(scheme.size() + 1);
    scheme = url_scheme(page);
    if (scheme.empty()) return ForeignOrigin{.domain = "blob:", .origin = "blob:"};
  }
  if (scheme.empty()) return std::nullopt;
  if (scheme == "about") {
    // Named by its scheme alone: the rest of its address is the maker's to choose.
    const ForeignOrigin unknown{.domain = "about:", .origin = "about:"};
    const std::string maker_scheme = url_scheme(made_by);
    if (maker_scheme.empty() || maker_scheme == "about" || maker_scheme == "blob") return unknown;
    return foreign_origin(made_by, site, local_scheme, base_domain);
  }
  if (scheme == local_scheme && url_origin(page) == local_origin(local_scheme)) return std::nullopt;
  const auto page_origin = split_origin(page);
  if (!is_web(scheme) || !page_origin) return ForeignOrigin{.domain = scheme + ":", .origin = scheme + ":"};

  const auto site_origin = split_origin(site);
  if (site_origin && is_web(site_origin->scheme) && same_site(*page_origin, *site_origin, base_domain))
    return std::nullopt;
  return named(*page_origin, base_domain);
}

}  // namespace pelto
