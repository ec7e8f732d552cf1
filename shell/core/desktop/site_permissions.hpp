#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelto {

// What a site may ask the user for.
enum class SitePermission {
  notifications,
  location,
  camera,
  microphone,
  camera_and_microphone,
  screen_sharing,
  clipboard_read,  // navigator.clipboard.read() and readText()
};

// The name a permission has in the answers file.
std::string_view permission_key(SitePermission permission);
// The question a prompt asks about it, naming the site: "Allow “example.com” to use your camera?"
std::string permission_question(SitePermission permission, std::string_view site);
// The words a list of remembered answers shows for it: "Use your camera".
std::string_view permission_setting(SitePermission permission);
// Every permission, in the order a list shows them.
const std::vector<SitePermission>& all_site_permissions();

// The user's remembered answers to permission prompts, per origin and permission, and the text of
// the file that keeps them:
//   { "<origin>": { "<permission>": true|false, ... }, ... }
class PermissionAnswers {
 public:
  struct Entry {
    std::string origin;
    SitePermission permission;
    bool allowed;
  };

  // Reads the file's text; nullopt when it is of any other shape. Unknown permission names are
  // kept out.
  static std::optional<PermissionAnswers> from_text(std::string_view text);
  std::string to_text() const;

  std::optional<bool> answer(std::string_view origin, SitePermission permission) const;
  void remember(const std::string& origin, SitePermission permission, bool allowed);
  void forget(const std::string& origin, SitePermission permission);
  // Every answer, by origin, then in the order of all_site_permissions().
  std::vector<Entry> entries() const;
  // Origins with a remembered answer of `allowed` for `permission`.
  std::vector<std::string> origins_answered(SitePermission permission, bool allowed) const;

 private:
  std::map<std::string, std::map<SitePermission, bool>, std::less<>> answers_;
};

// What to do with a request from `requester`, the origin of the page that asks.
enum class PermissionVerdict { allow, deny, ask };

// Only the site itself (the origin of the main window's start address) is ever asked; any other
// origin, the program's own local origin included, is refused without a prompt. Remembered
// answers are given without asking.
PermissionVerdict judge_permission_request(std::string_view requester, std::string_view site_origin,
                                           std::string_view local_origin, const PermissionAnswers& answers,
                                           SitePermission permission);

}  // namespace pelto
