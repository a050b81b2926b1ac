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
//
// Unknown keys and malformed lines are ignored; a value out of range keeps the default.
// The file is written only when a setting changed, whole or not at all. The issue's own
// settings stay in its Vx.Cfg.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/command_line.h"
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

// Writes `bytes` to `path` whole or not at all: a temporary file beside it, then a rename.
// Creates the missing folders (mode 0700).
bool write_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                           std::string* error);

}  // namespace platform
