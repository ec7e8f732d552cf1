#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace pelto {

// A file of the program's that is there but does not load is not the program's to lose: before a
// new file takes its place, its bytes are kept beside it as "<file>.unreadable" (replacing an older
// one), and one line tells so. The owner of the file calls did_not_load() after reading it and
// keep() before each replacement, both under whatever lock orders its file work.
class UnreadableFile {
 public:
  // `what` names the file in the line, as in "the store file".
  UnreadableFile(std::filesystem::path file, std::string what);

  // The file did not load. A folder or an empty file holds nothing to keep.
  void did_not_load();

  // Keeps the bytes of a file that did not load, the first time only, and returns the line that
  // tells so; nothing when there is nothing to keep. Throws pelto::Error when the bytes cannot be
  // kept: the file must then not be replaced, and the next keep() tries again.
  std::optional<std::string> keep();

 private:
  std::filesystem::path file_;
  std::string what_;
  bool keep_before_replacing_ = false;
};

}  // namespace pelto
