#include "gtk/desktop/site_permissions.hpp"

#include <webkit2/webkit2.h>

#include <cstddef>

#include "core/atomic_file.hpp"

namespace pelto {
namespace {

// Answers are a few hundred bytes: a file far larger is not the program's, and is not read at all.
constexpr std::size_t max_file_size = 1024 * 1024;

// A list of security origins for the engine, freed with its elements.
struct OriginList {
  GList* list = nullptr;
  ~OriginList() { g_list_free_full(list, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref)); }
  void add(const std::string& origin) {
    list = g_list_prepend(list, webkit_security_origin_new_for_uri(origin.c_str()));
  }
};

}  // namespace

SitePermissions::SitePermissions(std::filesystem::path file, WebKitWebContext* engine,
                                 std::function<std::string()> site_origin, std::string local_origin)
    : file_(std::move(file)),
      engine_(engine),
      site_origin_(std::move(site_origin)),
      local_origin_(std::move(local_origin)),
      unreadable_(file_, "the site permissions file") {
  // The engine asks each time a page process starts.
  g_signal_connect(engine_, "initialize-notification-permissions",
                   G_CALLBACK(+[](WebKitWebContext*, SitePermissions* self) { self->tell_engine_about_notifications(); }),
                   this);
}

SitePermissions::~SitePermissions() { g_signal_handlers_disconnect_by_data(engine_, this); }

const PermissionAnswers& SitePermissions::answers() {
  if (answers_) return *answers_;
  const auto text = read_whole_file(file_, max_file_size);
  answers_ = text ? PermissionAnswers::from_text(*text) : std::nullopt;
  if (!answers_) {
    unreadable_.did_not_load();
    answers_.emplace();
  }
  return *answers_;
}

PermissionVerdict SitePermissions::judge(const std::string& requester, SitePermission permission) {
  return judge_permission_request(requester, site_origin_(), local_origin_, answers(), permission);
}

bool SitePermissions::remember(const std::string& origin, SitePermission permission, bool allowed) {
  answers();
  answers_->remember(origin, permission, allowed);
  return save();
}

bool SitePermissions::forget(const std::string& origin, SitePermission permission) {
  answers();
  answers_->forget(origin, permission);
  return save();
}

// Written at once, on the main thread, by the same atomic replacement as the state file: an answer
// is one click of the user's and a few hundred bytes, and must not be lost to a kill that follows
// it, which the state file's delayed writer would allow.
bool SitePermissions::save() {
  bool saved = true;
  try {
    if (const auto kept = unreadable_.keep()) g_printerr("%s\n", kept->c_str());
    replace_file(file_, answers_->to_text());
  } catch (const std::exception& e) {
    // The answer still holds for this run; the user is told where they gave it.
    g_critical("%s", e.what());
    saved = false;
  }
  tell_engine_about_notifications();
  return saved;
}

void SitePermissions::tell_engine_about_notifications() {
  // Only the site's own answer counts: an origin added to the file by hand gets nothing.
  const std::string site = site_origin_();
  OriginList allowed, denied;
  if (const auto answer = site.empty() ? std::nullopt : answers().answer(site, SitePermission::notifications))
    (*answer ? allowed : denied).add(site);
  webkit_web_context_initialize_notification_permissions(engine_, allowed.list, denied.list);
}

}  // namespace pelto
