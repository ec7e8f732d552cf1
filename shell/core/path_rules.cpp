/*
 * Does path arithmetic on text and maps directory names to the user's folders. normalize is the
 * base of the rest: join and resolve put a raw string together and let it tidy the result.
 * resolve_in_directory looks up the folder, normalizes the relative part, and only then judges
 * whether that part climbs out, because normalizing brings any ".." that is left to the front.
 */
#include "core/path_rules.hpp"

#include <vector>

#include "core/error.hpp"

namespace pelto::paths {
namespace {

// The parts are views into `path`, which must outlive them. "/a" gives "" and "a"; "a/b/" gives
// "a" and "b", with no empty part for the trailing slash.
std::vector<std::string_view> split(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const auto slash = path.find('/');
    parts.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return parts;
}

// An empty base stays empty, so a folder the user lacks is still seen as missing after names are
// added, even through the nested call for "AppLog".
std::string under(std::string_view base, std::string_view child) {
  if (base.empty()) return {};
  std::string path(base);
  if (!path.ends_with('/')) path += '/';
  return path + std::string(child);
}

}  // namespace

bool is_absolute(std::string_view path) { return path.starts_with('/'); }

std::string normalize(std::string_view path) {
  if (path.empty()) return ".";
  const bool absolute = is_absolute(path);
  std::vector<std::string_view> kept;
  for (auto part : split(path)) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // A kept ".." cannot be cancelled by the next one: "a/../../b" becomes "../b", and "../../b"
      // keeps both.
      if (!kept.empty() && kept.back() != "..") {
        kept.pop_back();
      } else if (!absolute) {
        kept.push_back(part);
      }
      continue;
    }
    kept.push_back(part);
  }
  std::string result;
  for (auto part : kept) {
    if (!result.empty()) result += '/';
    result += part;
  }
  if (result.empty() && !absolute) result = ".";
  // Runs after "." is filled in, so "./" stays "./"; for the root the result is empty here, which
  // avoids "//".
  if (!result.empty() && path.ends_with('/')) result += '/';
  return absolute ? "/" + result : result;
}

std::string join(std::span<const std::string> parts) {
  std::string joined;
  for (const auto& part : parts) {
    if (part.empty()) continue;
    if (!joined.empty()) joined += '/';
    joined += part;
  }
  return normalize(joined);
}

// With "/a", "b" and "../c" the string grows from the right to "/a/b/../c", where the loop stops,
// and normalizes to "/a/c". When no part holds text, the working directory itself comes out.
std::string resolve(std::span<const std::string> parts, std::string_view working_directory) {
  std::string resolved;
  for (auto it = parts.rbegin(); it != parts.rend() && !is_absolute(resolved); ++it) {
    if (it->empty()) continue;
    resolved = resolved.empty() ? *it : *it + "/" + resolved;
  }
  if (!is_absolute(resolved)) resolved = std::string(working_directory) + "/" + resolved;
  std::string result = normalize(resolved);
  if (result.size() > 1 && result.ends_with('/')) result.pop_back();
  return result;
}

std::string dirname(std::string_view path) {
  if (path.empty()) return ".";
  std::size_t end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;
  const auto slash = path.rfind('/', end - 1);
  if (slash == std::string_view::npos) return ".";
  // Drops the whole run of slashes before the last part: "/a//b/" gives "/a", not "/a/".
  std::size_t head = slash;
  while (head > 0 && path[head - 1] == '/') --head;
  if (head == 0) return "/";
  return std::string(path.substr(0, head));
}

std::string basename(std::string_view path, std::string_view suffix) {
  std::size_t end = path.size();
  while (end > 0 && path[end - 1] == '/') --end;
  if (end == 0) return {};
  const auto slash = path.rfind('/', end - 1);
  const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
  std::string_view name = path.substr(start, end - start);
  if (!suffix.empty() && name.size() > suffix.size() && name.ends_with(suffix))
    name.remove_suffix(suffix.size());
  return std::string(name);
}

std::string extname(std::string_view path) {
  const std::string name = basename(path);
  // The last dot of ".." is at index 1, so the test for a leading dot below would let it through
  // and return ".".
  if (name == "..") return {};
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  return name.substr(dot);
}

std::string resolve_directory(std::string_view name, const UserFolders& folders,
                              std::string_view identifier) {
  const std::string id(identifier);
  const struct {
    std::string_view name;
    std::string folder;
  } table[] = {
      // The roaming folder holds both the application's settings and its data, the window state
      // store among them.
      {"AppConfig", under(folders.config, id)},
      {"AppData", under(folders.config, id)},
      {"AppLocalData", under(folders.data, id)},
      {"AppCache", under(folders.cache, id)},
      {"AppLog", under(under(folders.data, id), "logs")},
      {"Home", folders.home},
      {"Temp", folders.temp},
      {"Config", folders.config},
      {"Data", folders.data},
      {"LocalData", folders.data},
      {"Cache", folders.cache},
      {"Runtime", folders.runtime},
      {"Desktop", folders.desktop},
      {"Document", folders.documents},
      {"Download", folders.downloads},
      {"Audio", folders.music},
      {"Picture", folders.pictures},
      {"Video", folders.videos},
      {"Public", folders.public_share},
      {"Template", folders.templates},
  };
  for (const auto& entry : table) {
    if (entry.name != name) continue;
    // Tested only for the entry asked for, so other missing folders do no harm.
    if (entry.folder.empty()) throw Error("the user has no " + std::string(name) + " directory");
    return entry.folder;
  }
  throw Error("unknown directory \"" + std::string(name) + "\"");
}

std::string resolve_in_directory(std::string_view name, std::string_view relative, const UserFolders& folders,
                                 std::string_view identifier) {
  std::string base = resolve_directory(name, folders, identifier);
  // Needs its own test: normalize drops ".." above a root, so the check for climbing out would not
  // catch an absolute path.
  if (is_absolute(relative)) throw Error("the path \"" + std::string(relative) + "\" is not relative");
  std::string inside = normalize(relative);
  // Compares the whole first part, so a name such as "..notes" is accepted. "a/../b" has already
  // become "b" and passes.
  if (inside == ".." || inside.starts_with("../"))
    throw Error("the path \"" + std::string(relative) + "\" leaves the " + std::string(name) + " directory");
  if (inside == "." || inside == "./") return base;
  if (inside.ends_with('/')) inside.pop_back();
  return under(base, inside);
}

}  // namespace pelto::paths
