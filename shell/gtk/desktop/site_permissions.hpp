#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/desktop/site_permissions.hpp"
#include "core/unreadable_file.hpp"

typedef struct _WebKitWebContext WebKitWebContext;

namespace pelto {

// The user's answers to the site's permission requests, kept in a file of their own beside the
// window state store and read when first needed. A file that does not load counts as no answers and
// is kept beside the next one written, as the state store keeps its own (UnreadableFile). Also
// tells the engine which origins may show notifications, so a page sees its remembered answer
// before it asks.
class SitePermissions {
 public:
  // `site_origin` gives the origin of the main window's start address when asked.
  // `local_origin`, the program's own pages, is never asked about.
  SitePermissions(std::filesystem::path file, WebKitWebContext* engine, std::function<std::string()> site_origin,
                  std::string local_origin);
  ~SitePermissions();
  SitePermissions(const SitePermissions&) = delete;
  SitePermissions& operator=(const SitePermissions&) = delete;

  PermissionVerdict judge(const std::string& requester, SitePermission permission);
  // Both hold for the run; each returns whether the change was also saved for the next one.
  [[nodiscard]] bool remember(const std::string& origin, SitePermission permission, bool allowed);
  [[nodiscard]] bool forget(const std::string& origin, SitePermission permission);
  const PermissionAnswers& answers();
  std::string site_origin() const { return site_origin_(); }

 private:
  bool save();
  void tell_engine_about_notifications();

  std::filesystem::path file_;
  WebKitWebContext* engine_;
  std::function<std::string()> site_origin_;
  std::string local_origin_;
  std::optional<PermissionAnswers> answers_;
  UnreadableFile unreadable_;
};

}  // namespace pelto
