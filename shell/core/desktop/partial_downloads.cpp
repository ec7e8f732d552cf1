#include "core/desktop/partial_downloads.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <random>
#include <system_error>

#include "core/atomic_file.hpp"
#include "core/desktop/download.hpp"

namespace fs = std::filesystem;

namespace pelto {
namespace {

// What the engine writes while it fills our partial file.
constexpr std::string_view kEngineSuffix = ".wkdownload";
// Hex digits of a partial file's token: 32 random bits.
constexpr std::size_t kTokenLength = 8;

std::string random_token() {
  std::random_device source;
  char token[kTokenLength + 1];
  std::snprintf(token, sizeof token, "%08x", static_cast<unsigned>(source()));
  return token;
}

// A regular file (not a link) last written before `before`.
bool untouched_since(const fs::path& file, fs::file_time_type before) {
  std::error_code error;
  const auto status = fs::symlink_status(file, error);
  if (error || !fs::is_regular_file(status)) return false;
  const auto written = fs::last_write_time(file, error);
  return !error && written < before;
}

bool exists_at_all(const fs::path& file) {
  std::error_code error;
  return fs::exists(fs::symlink_status(file, error));
}

}  // namespace

bool is_partial_download_name(std::string_view name) {
  if (!name.ends_with(kPartialSuffix)) return false;
  name.remove_suffix(kPartialSuffix.size());
  if (name.size() < kTokenLength + 2 || name[name.size() - kTokenLength - 1] != '.') return false;
  const auto token = name.substr(name.size() - kTokenLength);
  return std::all_of(token.begin(), token.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

PartialDownloads::PartialDownloads(fs::path list) : list_(std::move(list)) {}

fs::path PartialDownloads::list_new(const fs::path& folder, std::string_view name) {
  fs::path partial = folder / (std::string(name) + "." + random_token() + std::string(kPartialSuffix));
  add(partial);
  return partial;
}

std::error_code PartialDownloads::create(const fs::path& partial) {
  const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return {errno, std::generic_category()};
  ::close(fd);
  return {};
}

void PartialDownloads::add(const fs::path& partial) {
  partials_.push_back(partial);
  save();
}

void PartialDownloads::remove(const fs::path& partial) {
  const auto listed = std::find(partials_.begin(), partials_.end(), partial);
  if (listed == partials_.end()) return;
  partials_.erase(listed);
  save();
}

std::vector<fs::path> PartialDownloads::remove_left_behind(fs::file_time_type now) {
  std::vector<fs::path> removed;
  const auto text = read_whole_file(list_);
  if (!text) return removed;
  const auto before = now - kPartialDownloadMinAge;
  std::vector<fs::path> still_young;
  std::size_t start = 0;
  while (start < text->size()) {
    auto end = text->find('\n', start);
    if (end == std::string::npos) end = text->size();
    const fs::path partial = text->substr(start, end - start);
    start = end + 1;
    // Nothing but a partial file of ours is ever listed; a list that says otherwise is not obeyed.
    if (!partial.is_absolute() || !is_partial_download_name(partial.filename().string())) continue;
    fs::path engine_file = partial;
    engine_file += std::string(kEngineSuffix);
    bool young = false;
    for (const auto& file : {partial, engine_file}) {
      if (untouched_since(file, before)) {
        std::error_code error;
        if (fs::remove(file, error)) removed.push_back(file);
      } else if (exists_at_all(file)) {
        young = true;
      }
    }
    if (young) still_young.push_back(partial);
  }
  partials_ = std::move(still_young);
  save();
  return removed;
}

void PartialDownloads::save() const {
  std::string text;
  for (const auto& partial : partials_) {
    const std::string line = partial.string();
    // A name with a line break cannot be listed; it is one a download never gets.
    if (line.find('\n') == std::string::npos) text += line + '\n';
  }
  std::error_code error;
  if (text.empty()) {
    fs::remove(list_, error);
    return;
  }
  fs::create_directories(list_.parent_path(), error);
  // Not flushed to the disk: a list lost in a crash only leaves files behind, as before.
  const fs::path fresh = fs::path(list_) += ".new";
  {
    std::ofstream out(fresh, std::ios::trunc | std::ios::binary);
    out << text;
    if (!out) return;
  }
  fs::rename(fresh, list_, error);
}

}  // namespace pelto
