#pragma once
// The reader's command line:
//   vellaxo [--fullscreen | --window] [--scale integer|sharp|nearest] [--text-window]
//           [--config FILE] [--set SECTION.KEY=VALUE]... [--setup] [ISSUE]
//   vellaxo --print-config-path | --help | --version
// ISSUE is the issue's folder or its container file; the reader then runs in that folder
// as if started there. With no arguments nothing changes: the issue in the current folder.
// The options are listed once, in kOptions of command_line.cpp: --help prints them, and a
// test holds the manual's and the man page's lists to them.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/window_mapping.h"

namespace desktop {

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kPrintConfigPath, kUsageError };
  Action action = Action::kRun;
  std::string issue;                      // empty: the current folder
  std::optional<bool> fullscreen;         // --fullscreen (true) or --window (false)
  std::optional<hosts::ScaleMode> scale;  // --scale
  bool text_window = false;               // --text-window
  std::optional<std::string> config;      // --config FILE
  std::vector<std::string> set;           // each --set's SECTION.KEY=VALUE, in order
  bool setup = false;                     // --setup
  std::string error;                      // what was wrong, for kUsageError
};

// Parses the arguments after the program's name.
CommandLine parse_command_line(std::span<const std::string_view> args);

// One option as --help and the manuals list it.
struct OptionHelp {
  std::string_view names;  // "--scale MODE"
  std::string_view words;  // what it does
};
std::span<const OptionHelp> option_help();

// The usage text (for --help on standard output, for a usage error on standard error), with
// the settings file `settings` (empty: none) named.
std::string usage_text(std::string_view settings);

}  // namespace desktop
