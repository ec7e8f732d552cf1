/*
 * Holds the answers given to sites' permission requests and turns them into verdicts on new ones.
 * One table ties each permission to its stored key and its texts, and lookups in both directions
 * go through it. Answers are read from stored text, changed in memory by remember and forget, and
 * turned back into text by to_text; saving that text is left to the caller.
 */
#include "core/desktop/site_permissions.hpp"

#include <array>
#include <nlohmann/json.hpp>

#include "core/filled_text.hpp"
#include "core/store_text.hpp"
#include "core/translation.hpp"

namespace pelto {
namespace {

struct PermissionName {
  SitePermission permission;
  const char* key;
  const char* question;
  const char* setting;
};

// N_ only marks the texts for translators; gettext translates them at each use. The keys end up in
// the stored text, so renaming one makes from_text skip the answers kept under the old key.
constexpr std::array<PermissionName, 7> names{{
    // Translators: {site} here and in the questions below is the asking site's host name, such as
    // “example.com”.
    {SitePermission::notifications, "notifications", N_("Allow “{site}” to show notifications?"),
     N_("Show notifications")},
    {SitePermission::location, "location", N_("Allow “{site}” to know your location?"), N_("Know your location")},
    {SitePermission::camera, "camera", N_("Allow “{site}” to use your camera?"), N_("Use your camera")},
    {SitePermission::microphone, "microphone", N_("Allow “{site}” to use your microphone?"),
     N_("Use your microphone")},
    {SitePermission::camera_and_microphone, "camera_and_microphone",
     N_("Allow “{site}” to use your camera and microphone?"), N_("Use your camera and microphone")},
    {SitePermission::screen_sharing, "screen_sharing", N_("Allow “{site}” to share your screen?"),
     N_("Share your screen")},
    // Named in the file as the web names this permission.
    {SitePermission::clipboard_read, "clipboard-read", N_("Let “{site}” see what you copied?"),
     N_("See what you copied")},
}};

const PermissionName& name_of(SitePermission permission) {
  for (const auto& name : names)
    if (name.permission == permission) return name;
  // A permission without a row would get the first row's key and texts, so a new enumerator needs
  // its own.
  return names.front();
}

std::optional<SitePermission> permission_named(std::string_view key) {
  for (const auto& name : names)
    if (name.key == key) return name.permission;
  return std::nullopt;
}

}  // namespace

std::string_view permission_key(SitePermission permission) { return name_of(permission).key; }

std::string permission_question(SitePermission permission, std::string_view site) {
  return filled_text(gettext(name_of(permission).question), {{"site", site}});
}

std::string_view permission_setting(SitePermission permission) { return gettext(name_of(permission).setting); }

const std::vector<SitePermission>& all_site_permissions() {
  static const std::vector<SitePermission> all = [] {
    std::vector<SitePermission> list;
    for (const auto& name : names) list.push_back(name.permission);
    return list;
  }();
  return all;
}

// A wrong shape rejects the whole text, while an unknown key with a boolean is skipped:
// {"location": true, "other": false} keeps only location, but {"location": 1} gives nullopt.
std::optional<PermissionAnswers> PermissionAnswers::from_text(std::string_view text) {
  PermissionAnswers result;
  const auto file = parse_store_text(text);
  if (!file) return std::nullopt;
  for (const auto& [origin, answers] : file->items()) {
    if (!answers.is_object()) return std::nullopt;
    for (const auto& [key, allowed] : answers.items()) {
      if (!allowed.is_boolean()) return std::nullopt;
      if (const auto permission = permission_named(key)) result.answers_[origin][*permission] = allowed.get<bool>();
    }
  }
  return result;
}

std::string PermissionAnswers::to_text() const {
  nlohmann::json file = nlohmann::json::object();
  for (const auto& [origin, answers] : answers_) {
    if (answers.empty()) continue;
    auto& entry = file[origin] = nlohmann::json::object();
    for (const auto& [permission, allowed] : answers) entry[std::string(permission_key(permission))] = allowed;
  }
  return to_store_text(file);
}

// nullopt means never answered, which callers must keep apart from a remembered false.
std::optional<bool> PermissionAnswers::answer(std::string_view origin, SitePermission permission) const {
  const auto site = answers_.find(origin);
  if (site == answers_.end()) return std::nullopt;
  const auto found = site->second.find(permission);
  if (found == site->second.end()) return std::nullopt;
  return found->second;
}

void PermissionAnswers::remember(const std::string& origin, SitePermission permission, bool allowed) {
  answers_[origin][permission] = allowed;
}

void PermissionAnswers::forget(const std::string& origin, SitePermission permission) {
  const auto site = answers_.find(origin);
  if (site == answers_.end()) return;
  site->second.erase(permission);
  // An origin stays in the map only while it has an answer; the other writers add an origin
  // together with one.
  if (site->second.empty()) answers_.erase(site);
}

std::vector<PermissionAnswers::Entry> PermissionAnswers::entries() const {
  std::vector<Entry> list;
  for (const auto& [origin, answers] : answers_)
    for (const auto& [permission, allowed] : answers) list.push_back({origin, permission, allowed});
  return list;
}

// Origins that never answered for this permission are in neither the allowed nor the refused list.
std::vector<std::string> PermissionAnswers::origins_answered(SitePermission permission, bool allowed) const {
  std::vector<std::string> origins;
  for (const auto& [origin, answers] : answers_)
    if (const auto found = answers.find(permission); found != answers.end() && found->second == allowed)
      origins.push_back(origin);
  return origins;
}

PermissionVerdict judge_permission_request(std::string_view requester, std::string_view site_origin,
                                           std::string_view local_origin, const PermissionAnswers& answers,
                                           SitePermission permission) {
  // Checked before the remembered answers, so a stored yes cannot override these refusals. The
  // emptiness tests matter because two empty origins would compare equal.
  if (requester.empty() || site_origin.empty() || requester != site_origin || requester == local_origin)
    return PermissionVerdict::deny;
  // The condition tests that an answer exists, not that it was yes, so a remembered no denies
  // without asking again. Each permission is looked up alone: a yes to camera_and_microphone does
  // not answer for camera.
  if (const auto remembered = answers.answer(requester, permission))
    return *remembered ? PermissionVerdict::allow : PermissionVerdict::deny;
  return PermissionVerdict::ask;
}

}  // namespace pelto
