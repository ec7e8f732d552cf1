#pragma once

#include <chrono>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace pelto {

// A partial file younger than this is never taken for a leftover: a run on another machine that
// shares the home folder may still be writing it.
inline constexpr std::chrono::seconds kPartialDownloadMinAge{60};

// The partial files of the downloads under way, listed in a small file of the program's (one path
// per line), so that a start after a run that died (killed, power lost) removes what that run
// left in the Downloads folder: its partial file and the engine's own beside it.
//
// A partial file is named "<name>.<token>.part", with a random token of its own, and is listed
// before it is made, by a create that never opens a file that exists. So whatever step a run is
// killed at, a listed name is either not there or the run's own file: no other program's file
// ("film.mkv.part" of a torrent client, a name the site chose) has it. A name that is not of that
// form is never obeyed.
class PartialDownloads {
 public:
  explicit PartialDownloads(std::filesystem::path list);

  // Reserving a partial file takes these two steps, in this order. `list_new` lists a fresh
  // partial name for a download saved as `name` in `folder`; `create` makes that file, empty and
  // private to the user, and fails with file_exists when the name is taken.
  std::filesystem::path list_new(const std::filesystem::path& folder, std::string_view name);
  std::error_code create(const std::filesystem::path& partial);
  // Takes a listing back, once the partial file is gone or has become the finished download.
  void remove(const std::filesystem::path& partial);

  // Removes what an earlier run listed and left untouched for kPartialDownloadMinAge; what is
  // younger stays listed for a later start. Returns the files removed. Only the program's own
  // run may call this, before its first download.
  std::vector<std::filesystem::path> remove_left_behind(std::filesystem::file_time_type now);

 private:
  void add(const std::filesystem::path& partial);
  void save() const;

  std::filesystem::path list_;
  std::vector<std::filesystem::path> partials_;
};

}  // namespace pelto

namespace pelto {

// Whether `file_name` is a partial file's name as PartialDownloads makes them.
bool is_partial_download_name(std::string_view file_name);

}  // namespace pelto
