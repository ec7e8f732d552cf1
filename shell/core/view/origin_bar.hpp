#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pelto {

// The registrable domain of a host name: its public suffix and one label more ("site.example" for
// "m.site.example", "example.co.uk" for "a.example.co.uk"), or "" when it has none (an IP address,
// "localhost", a public suffix itself). The platform gives it from its public-suffix data.
using BaseDomainOf = std::function<std::string(std::string_view host)>;

// A page that is neither the site's nor the program's own, as the origin bar names it.
struct ForeignOrigin {
  // Read at a glance: the registrable domain, or the whole host when it has none.
  std::string domain;
  // Scheme, host and port ("http://mail.example.com:8080").
  std::string origin;
  // On plain http: whatever lies on the way can read and change the page.
  bool not_secure = false;
};

// Whether `page` belongs to another site than the one at `site` (the start address), and how to
// name it when it does. Hosts are named as host_for_display shows them.
//
// A page is the site's when its host has the site's registrable domain ("www.site.example" and
// "site.example"; not "site.example.evil.test"), or, for a host that has none (an IP address,
// "localhost"), when the host is the same. Ports do not count: they are one host's doors, as for
// cookies. The scheme counts one way only: an https page of an http site is the site's, an http
// page of an https site is not, since anyone on the way could have written it.
// Not foreign: the program's local pages. Opaque pages ("data:") are foreign and named by their
// scheme. When the site is the local origin itself, every web page is foreign.
//
// An "about:" page ("about:blank") takes its origin from the document that made it: `made_by` is
// that origin as the engine gives it ("https://site.example"), and the page is the site's, or is
// named, as a page of that origin is. Any page can send a window to "about:blank", so one whose
// maker is not known (`made_by` empty, "null" for an opaque maker) is foreign, named "about:".
// `made_by` counts for "about:" pages only.
std::optional<ForeignOrigin> foreign_origin(std::string_view page, std::string_view site, std::string_view local_scheme,
                                            const BaseDomainOf& base_domain, std::string_view made_by = {});

}  // namespace pelto
