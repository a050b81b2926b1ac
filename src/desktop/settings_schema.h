#pragma once
// The schema of the reader's own settings (settings.h), kept between runs in
// $XDG_CONFIG_HOME/vellaxo/vellaxo.conf
// (~/.config/vellaxo/vellaxo.conf when the variable is unset; settings_place.h says where
// else), an INI file of the sections [window], [sound], [issue], [reading] and [keys]. One
// table in settings_schema.cpp holds each setting once (its section, key, what a good value is,
// its default and a line that explains it): the file is read, checked and written through it,
// and a new file is that table with its values, as docs/reader.md shows it:
//
//   [window]
//   width = 1280          # the window's width outside fullscreen (0: chosen at start)
//   ...
//   [keys]                # the reader's own keys, each a list of SDL key names
//   # mute = M            # sound off and on
//
// A known setting written under another of these sections (`resume` under [reading]), or
// before any heading, is taken and reported once, naming its own section; so is an action of
// [keys] written under one of them. Under a section of no settings it is reported and left.
//
// A `#` or `;` starts a comment line; ` # ` after a value or a heading starts a comment too. A line
// that is no `key = value` nor `[section]`, a value that is no good one, and x without y are each
// reported once (the line, the key and the value) and leave the setting as it was; unknown
// sections and keys are kept for whatever reads them and not reported. A window too large
// or placed off the displays is fitted to them when it opens.
//
// A settings path that holds no settings file (a folder, a FIFO, a device, a file that
// cannot be read or is larger than 64 KB) is reported once, gives the defaults and is never
// written. The file is written only when a setting changed, whole or not at all, in place
// of a link rather than through it; a rewrite keeps every line as the user left it
// (comments, unknown keys and sections, order, spacing) except those of the settings that
// changed, adds the settings it did not hold to the end of their section, and sections it
// did not hold to the end of the file. A new file explains each setting after its value, as
// the manual does, and lists the default keys as comments. The issue's own settings stay in
// its Vx.Cfg.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/settings.h"

namespace desktop {

// The settings `text` holds; what it holds that is no good is said in `warnings` (when
// given), one line each ("line 7: volume = 250: ...").
Settings parse_settings(std::string_view text, std::vector<std::string>* warnings = nullptr);
// A whole settings file for `settings`, for a path that held none.
std::string format_settings(const Settings& settings);
// `text` (a settings file that says `was`) rewritten to say `now`: only the lines of the
// settings that changed are touched.
std::string update_settings(std::string_view text, const Settings& was, const Settings& now);

// `settings` with one setting of the command line's `--set SECTION.KEY=VALUE` (the text
// after --set) applied, through the same checks as the file's; what is wrong when it cannot be
// (no such setting, or not a good value), the message naming the option.
std::optional<std::string> set_setting(std::string_view assignment, Settings& settings);
// `now` with the settings that `assignments` (--set) named for this run given back the
// values of `kept` (the file's), so that they are never written.
Settings without_set_settings(Settings now, const Settings& kept,
                              const std::vector<std::string>& assignments);

// A settings file as it was read.
struct SettingsFile {
  Settings settings;   // what it says; the defaults where it says nothing good
  std::string text;    // the file as it stood (empty: missing), the base of a rewrite
  bool usable = true;  // false: no settings file stands at the path; it is left alone
  std::vector<std::string> warnings;  // one line each, naming the file
};

// $XDG_CONFIG_HOME/vellaxo/vellaxo.conf, or nothing when neither it nor $HOME is set.
std::optional<std::filesystem::path> xdg_settings_path();
// The settings in the file; the defaults when it is missing or unusable (then with a
// warning).
SettingsFile load_settings(const std::filesystem::path& path);
// Writes `settings` unless they equal what `loaded` says or the path was unusable; false
// (with `error`) when writing failed.
bool save_settings(const std::filesystem::path& path, const Settings& settings,
                   const SettingsFile& loaded, std::string* error);

}  // namespace desktop
