/*
 * Decides whether a page's popup may open, whether it closes when its download starts, and how its
 * window title names the page's origin. The budget's one flag is set by a user act and cleared by
 * a granted popup.
 */
#include "core/view/popup_windows.hpp"

#include "core/url_origin.hpp"

namespace pelto {

bool PopupBudget::allow(std::size_t open) {
  // A refusal at the limit leaves the act unspent.
  if (!unspent_ || open >= kMaxOpenPopups) return false;
  unspent_ = false;
  return true;
}

bool popup_closes_for_download(std::string_view shown) {
  return shown.empty() || url_scheme(shown) == "about";
}

std::string popup_title(std::string_view uri, std::string_view page_title, const BaseDomainOf& base_domain) {
  std::string where = url_origin(uri);
  if (const auto authority = where.find("://"); authority != std::string::npos) {
    where.erase(0, authority + 3);
    std::string host = where;
    // A colon with "]" after it belongs to an IPv6 address: "[::1]" stays whole,
    // "example.org:8080" loses its port.
    if (const auto colon = host.rfind(':'); colon != std::string::npos && host.find(']', colon) == std::string::npos)
      host.erase(colon);
    const std::string domain = host.empty() || host.front() == '[' ? std::string() : base_domain(host);
    if (!domain.empty() && domain != host) where = domain + " (" + where + ")";
  } else {
    where = std::string(uri.substr(0, uri.find_first_of(":?#/")));
    if (where.size() < uri.size() && uri[where.size()] == ':') where += ":";
  }
  if (page_title.empty() || page_title == where) return where;
  if (where.empty()) return std::string(page_title);
  return where + " — " + std::string(page_title);
}

}  // namespace pelto
