#pragma once
// The user's folders, as the environment names them, by one rule: a variable counts only
// when it holds an absolute path (unset, empty or relative: as if unset), as the XDG base
// directories are specified. Everything the reader keeps of its own (settings, state,
// screenshots) and the program question's view of the home folder start here.

#include <filesystem>
#include <optional>
#include <string_view>

namespace os {

// $HOME; nothing when it names no absolute path.
std::optional<std::filesystem::path> home_folder();

// An XDG base folder: $`variable` (XDG_CONFIG_HOME, XDG_STATE_HOME, ...), else `in_home` in
// the home folder (".config", ".local/state"); nothing when neither gives an absolute path.
std::optional<std::filesystem::path> xdg_folder(const char* variable, std::string_view in_home);

}  // namespace os
