#pragma once
// Where the reader keeps its own settings (settings_schema.h) and its state (the program
// answers, the issue shelf's list, Vx.Cfg of an issue on read-only media):
//
// - Portable: a file (or anything) named vellaxo.conf beside the program, in the folder of
//   the executable that runs (links resolved), is the settings file, and the state folder is
//   vellaxo-state/ beside it; nothing is read from or written to the XDG folders then.
// - Otherwise $XDG_CONFIG_HOME/vellaxo/vellaxo.conf (xdg_settings_path) and the state
//   folder $XDG_STATE_HOME/vellaxo (config_fallback.h's state_folder).
//
// `--config FILE` names another settings file for the run, read and written as the usual
// one is; the state stays where it was.

#include <filesystem>
#include <optional>

namespace desktop {

// The name of the settings file that makes the reader portable beside it.
inline constexpr char kPortableSettingsName[] = "vellaxo.conf";
inline constexpr char kPortableStateName[] = "vellaxo-state";

struct SettingsPlace {
  std::optional<std::filesystem::path> settings;  // none: the defaults, nothing written
  std::optional<std::filesystem::path> state;     // none: nothing kept between runs
  bool portable = false;
};

// The place for a program in `program_folder` (empty: unknown), `config` the --config file
// if given (made absolute against the current folder).
SettingsPlace settings_place(const std::filesystem::path& program_folder,
                             const std::optional<std::filesystem::path>& config);

// The folder of the program that runs, links resolved; empty when the system does not say.
std::filesystem::path running_program_folder();

}  // namespace desktop
