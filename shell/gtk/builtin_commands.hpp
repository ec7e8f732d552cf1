#pragma once

namespace pelto {

class App;

// Registers the shell's own command families on the application's command registry.
void register_builtin_commands(App& app);

}  // namespace pelto
