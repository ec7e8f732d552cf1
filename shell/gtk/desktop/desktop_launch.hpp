#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/desktop/desktop_launch.hpp"

namespace pelto {

// Hands addresses and files to the desktop's own programs. Each takes its argument as one
// argument of the program it starts: no shell ever sees it.

// What went wrong, for the caller to pass on; nothing on success.
using LaunchFailure = std::optional<std::string>;

// These block (on the session bus or a program's start): call them from a worker.
// The handler registered for the URI's scheme (or content type, for file URIs) in the user's settings.
LaunchFailure launch_default_handler(const std::string& uri);
// A named program with `url` as its only argument, looked up in PATH unless it names a path.
LaunchFailure launch_program(std::string program, std::string url);
// Asks the desktop's file manager to select the item; without one, opens its folder.
void show_in_folder(const RevealTarget& target);

// The same for a choice the user made in the program's own UI, away from the main thread. The
// caller has already judged `url`.
void open_in_default_browser(std::string url);
// A link for another program ("mailto:", "tel:"): the handler of its scheme. When the desktop
// cannot start it (an argument longer than the system allows, a program gone), `failed` is called
// on the main thread with what went wrong.
void open_with_default_handler(std::string uri, std::function<void(const std::string& failure)> failed = {});
void open_file_with_default_handler(std::string path);
void show_file_in_folder(std::string path);

}  // namespace pelto
