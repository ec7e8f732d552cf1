// Path rules for pages: normalizing is idempotent, resolving gives an absolute path, and a name
// inside an application or user folder never leaves that folder.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "core/error.hpp"
#include "core/path_rules.hpp"
#include "fuzz_input.hpp"

namespace paths = pelto::paths;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  // The list may be empty, so resolving is also tried with nothing but the base folder.
  std::vector<std::string> parts(input.ConsumeIntegralInRange(0, 4));
  for (auto& part : parts) part = input.ConsumeRandomLengthString(64);
  const std::string path = input.ConsumeRandomLengthString(128);

  const std::string normalized = paths::normalize(path);
  fuzz::require(paths::normalize(normalized) == normalized, "normalizing twice changes nothing");
  fuzz::require(paths::is_absolute(normalized) == paths::is_absolute(path), "normalizing keeps absoluteness");
  fuzz::require(paths::is_absolute(paths::resolve(parts, "/home/user")), "a resolved path is absolute");
  (void)paths::join(parts);
  (void)paths::dirname(path);
  (void)paths::basename(path, parts.empty() ? std::string_view{} : std::string_view(parts[0]));
  (void)paths::extname(path);

  pelto::UserFolders folders;
  folders.home = "/home/user";
  folders.config = "/home/user/.config";
  folders.data = "/home/user/.local/share";
  folders.cache = "/home/user/.cache";
  folders.temp = "/tmp";
  // Random bytes would seldom spell a given name, so a coin flip supplies this one directly.
  const std::string name = input.ConsumeBool() ? "AppData" : input.ConsumeRandomLengthString(16);
  // Takes everything left in the input, so it has to be the last read.
  const std::string relative = input.ConsumeRemainingBytesAsString();
  // A pelto::Error is an accepted outcome for a name or path. A broken property still stops the
  // run, because require aborts instead of throwing.
  try {
    const std::string folder = paths::resolve_directory(name, folders, "com.example.app");
    const std::string inside = paths::resolve_in_directory(name, relative, folders, "com.example.app");
    // The closing slash keeps a sibling with the same beginning from passing: for the folder /tmp
    // the base is /tmp/, which /tmp/a starts with and /tmpfoo does not.
    const std::string base = folder.ends_with('/') ? folder : folder + "/";
    fuzz::require(inside == folder || inside.starts_with(base), "a name inside a folder stays in it");
    // The folder itself is exempt, so this holds only for paths below it.
    fuzz::require(inside == folder || paths::normalize(inside) == inside, "what comes out is normalized");
  } catch (const pelto::Error&) {
  }
  return 0;
}
