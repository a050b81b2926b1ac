#pragma once
// The box of the keys (F1): every action of the table (reader_actions.h) with the keys that
// do it now, the movable ones as the settings' [keys] binds them. The window draws it
// (desktop/sdl/sdl_keys_help.h).

#include <string>
#include <vector>

#include "desktop/key_bindings.h"

namespace desktop {

// The box's lines (UTF-8): a title, then one line per action: its keys and what it does.
std::vector<std::string> keys_help_lines(const KeyBindings& keys);

}  // namespace desktop
