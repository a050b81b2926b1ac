#include "desktop/command_line.h"

#include <algorithm>

namespace desktop {

namespace {

// clang-format off
// A table of two columns, kept one option a line.
constexpr OptionHelp kOptions[] = {
    {"--fullscreen", "start in fullscreen"},
    {"--window", "start in a window"},
    {"--scale MODE", "sharp (default), integer or nearest, for this run"},
    {"--text-window", "show the text screen (setup, goodbye) in the window"},
    {"--config FILE", "read and write the settings in FILE"},
    {"--set SECTION.KEY=VALUE", "a setting for this run only (repeatable)"},
    {"--setup", "ask the first-run questions again"},
    {"--print-config-path", "print the settings file's path and end"},
    {"-h, --help", "print this help and end"},
    {"--version", "print the version and end"},
};
// clang-format on

}  // namespace

std::span<const OptionHelp> option_help() {
  return kOptions;
}

std::string usage_text(std::string_view settings) {
  constexpr size_t kColumn = 27;
  std::string text =
      "usage: vellaxo [OPTION]... [ISSUE]\n"
      "Reads the disk magazine issue in ISSUE (its folder, or its container file\n"
      "Vx#4.exe), or in the current folder. F1 in the window lists the keys.\n"
      "\n";
  for (const OptionHelp& o : kOptions) {
    std::string line = "  " + std::string(o.names);
    line.resize(std::max(line.size() + 2, kColumn), ' ');
    text += line + std::string(o.words) + "\n";
  }
  text += "\nSettings: ";
  text += settings.empty() ? std::string("none (neither XDG_CONFIG_HOME nor HOME is set)")
                           : std::string(settings);
  text += "\n(a vellaxo.conf beside the program makes the reader portable: see vellaxo(1))\n";
  return text;
}

CommandLine parse_command_line(std::span<const std::string_view> args) {
  CommandLine cl;
  const auto fail = [&cl](std::string error) {
    cl.action = CommandLine::Action::kUsageError;
    cl.error = std::move(error);
    return cl;
  };
  // The value of option NAME at args[i]: "NAME=VALUE", or the next argument (then taken).
  const auto value_of = [&args](std::string_view name,
                                size_t& i) -> std::optional<std::string_view> {
    if (args[i].size() > name.size()) {
      return args[i].substr(name.size() + 1);
    }
    if (i + 1 == args.size()) {
      return std::nullopt;
    }
    return args[++i];
  };
  bool options_done = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    if (!options_done && a == "--") {
      options_done = true;
    } else if (!options_done && (a == "--help" || a == "-h")) {
      cl.action = CommandLine::Action::kHelp;
      return cl;
    } else if (!options_done && a == "--version") {
      cl.action = CommandLine::Action::kVersion;
      return cl;
    } else if (!options_done && a == "--fullscreen") {
      cl.fullscreen = true;
    } else if (!options_done && a == "--window") {
      cl.fullscreen = false;
    } else if (!options_done && a == "--text-window") {
      cl.text_window = true;
    } else if (!options_done && a == "--setup") {
      cl.setup = true;
    } else if (!options_done && a == "--print-config-path") {
      cl.action = CommandLine::Action::kPrintConfigPath;
    } else if (!options_done && (a == "--config" || a.starts_with("--config="))) {
      const std::optional<std::string_view> file = value_of("--config", i);
      if (!file || file->empty()) {
        return fail("--config needs a file");
      }
      cl.config = std::string(*file);
    } else if (!options_done && (a == "--set" || a.starts_with("--set="))) {
      const std::optional<std::string_view> setting = value_of("--set", i);
      if (!setting) {
        return fail("--set needs SECTION.KEY=VALUE");
      }
      cl.set.emplace_back(*setting);
    } else if (!options_done && (a == "--scale" || a.starts_with("--scale="))) {
      const std::optional<std::string_view> value = value_of("--scale", i);
      if (!value) {
        return fail("--scale needs a mode");
      }
      cl.scale = hosts::parse_scale_mode(*value);
      if (!cl.scale) {
        return fail("unknown scale mode '" + std::string(*value) + "'");
      }
    } else if (!options_done && a.size() > 1 && a[0] == '-') {
      return fail("unknown option '" + std::string(a) + "'");
    } else if (cl.issue.empty() && !a.empty()) {
      cl.issue = std::string(a);
    } else {
      return fail(a.empty() ? "an empty issue name" : "more than one issue");
    }
  }
  return cl;
}

}  // namespace desktop
