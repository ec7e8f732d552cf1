#pragma once

#include <chrono>
#include <filesystem>
#include <vector>

namespace pelto {

// A partial file younger than this is never taken for a leftover: a run on another machine that
// shares the home folder may still be writing it.
inline constexpr std::chrono::seconds kPartialDownloadMinAge{60};

// The partial files of the downloads under way, listed in a small file of the program's (one path
// per line), so that a start after a run that died (killed, power lost) removes what that run
// left in the Downloads folder: its partial file and the engine's own beside it. Files of other
// programs are never listed, so never touched.
class PartialDownloads {
 public:
  explicit PartialDownloads(std::filesystem::path list);

  // A partial file is listed before it is made, so that a run killed right after leaves none
  // unlisted; `remove` takes one listing back (another download may have listed the same name
  // while this one found it taken).
  void add(const std::filesystem::path& partial);
  void remove(const std::filesystem::path& partial);

  // Removes what an earlier run listed and left untouched for kPartialDownloadMinAge; what is
  // younger stays listed for a later start. Returns the files removed. Only the program's own
  // run may call this, before its first download.
  std::vector<std::filesystem::path> remove_left_behind(std::filesystem::file_time_type now);

 private:
  void save() const;

  std::filesystem::path list_;
  std::vector<std::filesystem::path> partials_;
};

}  // namespace pelto
