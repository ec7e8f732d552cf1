#include "core/unreadable_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "core/atomic_file.hpp"
#include "core/error.hpp"

namespace pelto {
namespace {

namespace fs = std::filesystem;

std::string quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

std::string errno_text(int error) { return std::generic_category().message(error); }

bool has_bytes_to_keep(const fs::path& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && st.st_size > 0;
}

// Puts the bytes of `file` at `kept`, replacing what was there. A second name for the same file
// needs neither reading it (it may be large, or not readable by us) nor space; where the file
// system has no hard links, the bytes are copied.
void keep_file_as(const fs::path& file, const fs::path& kept) {
  if (::unlink(kept.c_str()) != 0 && errno != ENOENT) {
    throw Error("cannot replace " + quoted(kept) + ": " + errno_text(errno));
  }
  if (::link(file.c_str(), kept.c_str()) == 0) return;
  const int link_error = errno;
  const auto bytes = read_whole_file(file);
  if (!bytes) {
    throw Error("cannot keep " + quoted(file) + " as " + quoted(kept) + ": " + errno_text(link_error));
  }
  replace_file(kept, *bytes);
}

}  // namespace

UnreadableFile::UnreadableFile(std::filesystem::path file, std::string what)
    : file_(std::move(file)), what_(std::move(what)) {}

void UnreadableFile::did_not_load() { keep_before_replacing_ = has_bytes_to_keep(file_); }

std::optional<std::string> UnreadableFile::keep() {
  if (!keep_before_replacing_) return std::nullopt;
  const fs::path kept = file_.string() + ".unreadable";
  keep_file_as(file_, kept);
  keep_before_replacing_ = false;
  return what_ + " " + quoted(file_) + " could not be read; it is kept as " + quoted(kept);
}

}  // namespace pelto
