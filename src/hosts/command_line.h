#pragma once
// The reader's command line:
//   vellaxo [--fullscreen | --window] [--scale integer|sharp|nearest] [--text-window] [ISSUE]
//   vellaxo --help | --version
// ISSUE is the issue's folder or its container file; the reader then runs in that folder
// as if started there. With no arguments nothing changes: the issue in the current folder.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace hosts {

// How the 4:3 picture fills the window: `sharp` a whole multiple where that fills the
// window well, else a whole-multiple pre-scale smoothed the rest of the way (every stroke
// keeps one width); `integer` whole multiples only, with black bars; `nearest` any size,
// each pixel repeated as it falls.
enum class ScaleMode { kSharp, kInteger, kNearest };

std::optional<ScaleMode> parse_scale_mode(std::string_view name);
std::string_view scale_mode_name(ScaleMode mode);

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kUsageError };
  Action action = Action::kRun;
  std::string issue;               // empty: the current folder
  std::optional<bool> fullscreen;  // --fullscreen (true) or --window (false)
  std::optional<ScaleMode> scale;  // --scale
  bool text_window = false;        // --text-window
  std::string error;               // what was wrong, for kUsageError
};

// Parses the arguments after the program's name.
CommandLine parse_command_line(std::span<const std::string_view> args);

// The usage text (for --help on standard output, for a usage error on standard error).
std::string_view usage_text();

}  // namespace hosts
