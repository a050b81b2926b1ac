#pragma once
// The reader's own settings, kept between runs in $XDG_CONFIG_HOME/vellaxo/vellaxo.conf
// (~/.config/vellaxo/vellaxo.conf when the variable is unset), an INI file:
//
//   [window]
//   width = 1280          size of the window (not fullscreen), in pixels
//   height = 960
//   x = 100               its place on the desktop; absent: the system chooses
//   y = 60                (the outside of the window, its frame included)
//   display = HDMI-1      the name of the display it was on
//   fullscreen = false
//   scale = sharp         sharp, integer or nearest
//   screenshot_43 = false true: each screenshot also as a 4:3 copy (screenshots.h)
//   [sound]
//   volume = 100          0 to 100 percent
//   mute = false
//   mute_unfocused = false   silent while another window has the focus
//   buffer = 0            device buffer in samples (256 to 16384); 0 chooses by itself
//   [issue]
//   programs = ask        ask, never or always: may program links run programs
//                         (programs/program_consent.h)
//
// Unknown keys and malformed lines are ignored; a value out of range keeps the default, and
// a window too large or placed off the displays is fitted to them when it opens. A file
// that is no regular file (a FIFO, a device, a folder) or is larger than 64 KB counts as
// missing. The file is written only when a setting changed, whole or not at all. The
// issue's own settings stay in its Vx.Cfg.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/command_line.h"
#include "platform/programs/program_consent.h"
#include "platform/sdl/sdl_window.h"

namespace platform {

struct HostSettings {
  WindowGeometry window;
  ScaleMode scale = ScaleMode::kSharp;
  bool screenshot_43 = false;
  int volume = 100;
  bool mute = false;
  bool mute_unfocused = false;
  int buffer = 0;
  ProgramsSetting programs = ProgramsSetting::kAsk;

  bool operator==(const HostSettings&) const = default;
};

HostSettings parse_host_settings(std::string_view text);
std::string format_host_settings(const HostSettings& settings);

// $XDG_CONFIG_HOME/vellaxo/vellaxo.conf, or nothing when neither it nor $HOME is set.
std::optional<std::filesystem::path> host_settings_path();
// The settings in the file; the defaults when it is missing or unreadable.
HostSettings load_host_settings(const std::filesystem::path& path);
// Writes `settings` unless they equal `loaded`; false (with `error`) when writing failed.
bool save_host_settings(const std::filesystem::path& path, const HostSettings& settings,
                        const HostSettings& loaded, std::string* error);

}  // namespace platform
