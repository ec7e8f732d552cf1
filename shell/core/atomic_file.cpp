#include "core/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>
#include <system_error>

#include "core/error.hpp"
#include "core/store_temp_files.hpp"

namespace pelto {
namespace {

namespace fs = std::filesystem;

std::string quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

std::string errno_text(int error) { return std::generic_category().message(error); }


// Closes a descriptor on every path out of the writer.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() { close(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Returns 0 or the errno of close(2): a late write error can surface only here.
  int close() {
    if (fd_ < 0) return 0;
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }
  void reset(int fd) {
    close();
    fd_ = fd;
  }

 private:
  int fd_;
};

void write_all(int fd, std::string_view data, const fs::path& temp) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throw Error("cannot write " + quoted(temp) + ": " + errno_text(errno));
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Takes the writer's lock on the new file at `out`, kept by `lock` past the close of `out`, whose
// error must be seen before the rename; then writes the text and flushes it to disk.
void fill(FileDescriptor& out, FileDescriptor& lock, const fs::path& file, std::string_view text,
          const fs::path& temp) {
  if (hold_store_temp_file(out.get(), temp)) {
    const int held = ::fcntl(out.get(), F_DUPFD_CLOEXEC, 0);
    if (held < 0) throw Error("cannot lock " + quoted(temp) + ": " + errno_text(errno));
    lock.reset(held);
  }
  // Keep the permissions a user gave the existing file.
  struct stat existing {};
  if (::stat(file.c_str(), &existing) == 0) ::fchmod(out.get(), existing.st_mode & 07777);
  write_all(out.get(), text, temp);
  if (::fsync(out.get()) != 0) throw Error("cannot flush " + quoted(temp) + ": " + errno_text(errno));
}

// Gives the file its final name, and makes the rename itself durable (the data is safe either
// way, so that failure is ignored). On failure the temporary file goes.
void close_and_rename(FileDescriptor& out, const fs::path& temp, const fs::path& file) {
  try {
    if (const int error = out.close(); error != 0) {
      throw Error("cannot write " + quoted(temp) + ": " + errno_text(error));
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
      throw Error("cannot replace " + quoted(file) + ": " + errno_text(errno));
    }
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
  if (const int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace

void replace_file(const fs::path& file, std::string_view text) {
  const fs::path folder = file.parent_path();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) throw Error("cannot create directory " + quoted(folder) + ": " + ec.message());

  static std::atomic<std::uint64_t> temp_counter{0};
  const auto next_temp = [&] {
    return folder / store_temp_file_name(file.filename().string(), ::getpid(), ++temp_counter);
  };

  // Where the file system can, the text goes first to a file without a name, which is named only
  // once it is whole, flushed and locked: a kill before that leaves nothing behind, and one after
  // it a file that the next start's clean-up can tell from a live writer's at once.
  if (FileDescriptor out(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666)); out.get() >= 0) {
    FileDescriptor lock(-1);
    fill(out, lock, file, text, folder);
    // Named through /proc: a name for an open file needs no privilege that way (open(2)).
    const std::string open_file = "/proc/self/fd/" + std::to_string(out.get());
    for (int attempt = 0; attempt < 16; ++attempt) {
      const fs::path temp = next_temp();
      if (::linkat(AT_FDCWD, open_file.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        close_and_rename(out, temp, file);
        return;
      }
      if (errno != EEXIST) break;  // no /proc, say: written again under a name, below
    }
  }

  fs::path temp;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temp = next_temp();
    // O_EXCL never reuses or follows what someone else put there; 0666 lets umask decide.
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt >= 16)) {
      throw Error("cannot create " + quoted(temp) + ": " + errno_text(errno));
    }
  }
  FileDescriptor out(fd);
  FileDescriptor lock(-1);
  try {
    fill(out, lock, file, text, temp);
  } catch (...) {
    out.close();
    ::unlink(temp.c_str());
    throw;
  }
  close_and_rename(out, temp, file);
}

std::optional<std::string> read_whole_file(const fs::path& file, std::size_t max_size) {
  FileDescriptor in(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(in.get(), &st) == 0 && st.st_size > 0 && static_cast<std::uintmax_t>(st.st_size) > max_size) {
    return std::nullopt;
  }
  std::string text;
  char buffer[16384];
  for (;;) {
    const ssize_t got = ::read(in.get(), buffer, sizeof buffer);
    if (got == 0) return text;
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;  // a folder, for one, opens and then fails here
    }
    // The size said nothing (a file that grows, or one of the kernel's).
    if (static_cast<std::size_t>(got) > max_size - text.size()) return std::nullopt;
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace pelto
