#pragma once

#include <functional>
#include <string>

typedef struct _WebKitWebContext WebKitWebContext;

namespace pelto {

class DesktopNotifications;
class Downloads;
class SitePermissions;
class UrlScope;

// What the behaviours of every view share, owned once by the application.
struct ViewServices {
  WebKitWebContext* engine;
  // The scheme of the program's local pages ("<scheme>://localhost").
  std::string local_scheme;
  SitePermissions& site_permissions;
  DesktopNotifications& notifications;
  Downloads& downloads;
  // Addresses the user may hand to the default browser from the context menu.
  const UrlScope& link_scope;
  // The program's desktop entry without ".desktop", for the launcher's unread count.
  std::string desktop_entry;
};

}  // namespace pelto
