#pragma once

#include <filesystem>
#include <string>

typedef struct _WebKitWebContext WebKitWebContext;

namespace pelto {

class App;

// Folders of one user for one application identifier (XDG base directories).
struct UserDirs {
  std::filesystem::path config;  // settings that follow the user: the window state store
  std::filesystem::path data;    // the web engine's persistent profile
  std::filesystem::path cache;   // the web engine's cache
  static UserDirs for_identifier(const std::string& identifier);
};

// The web engine session shared by every web view of the application: persistent profile,
// process sandbox and the program's own URI schemes.
class WebContext {
 public:
  static constexpr const char* local_scheme = "quenlo";
  static constexpr const char* local_origin = "quenlo://localhost";
  static constexpr const char* bridge_scheme = "ipc";
  static constexpr const char* file_scheme = "asset";

  explicit WebContext(App& app);
  ~WebContext();
  WebContext(const WebContext&) = delete;
  WebContext& operator=(const WebContext&) = delete;

  WebKitWebContext* get() const { return context_; }
  const UserDirs& dirs() const { return dirs_; }

 private:
  UserDirs dirs_;
  WebKitWebContext* context_ = nullptr;
};

}  // namespace pelto
