#include "hosts/command_line.h"

namespace hosts {

std::optional<ScaleMode> parse_scale_mode(std::string_view name) {
  if (name == "sharp") {
    return ScaleMode::kSharp;
  }
  if (name == "integer") {
    return ScaleMode::kInteger;
  }
  if (name == "nearest") {
    return ScaleMode::kNearest;
  }
  return std::nullopt;
}

std::string_view scale_mode_name(ScaleMode mode) {
  switch (mode) {
    case ScaleMode::kSharp:
      return "sharp";
    case ScaleMode::kInteger:
      return "integer";
    case ScaleMode::kNearest:
      return "nearest";
  }
  return "sharp";
}

std::string_view usage_text() {
  return "usage: vellaxo [OPTION]... [ISSUE]\n"
         "Reads the disk magazine issue in ISSUE (its folder, or its container file\n"
         "Vx#4.exe), or in the current folder.\n"
         "\n"
         "  --fullscreen          start in fullscreen\n"
         "  --window              start in a window\n"
         "  --scale MODE          sharp (default), integer or nearest\n"
         "  --text-window         show the text screen (setup, goodbye) in the window\n"
         "  -h, --help            print this help and end\n"
         "  --version             print the version and end\n";
}

CommandLine parse_command_line(std::span<const std::string_view> args) {
  CommandLine cl;
  const auto fail = [&cl](std::string error) {
    cl.action = CommandLine::Action::kUsageError;
    cl.error = std::move(error);
    return cl;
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
    } else if (!options_done && (a == "--scale" || a.starts_with("--scale="))) {
      std::string_view value;
      if (a == "--scale") {
        if (i + 1 == args.size()) {
          return fail("--scale needs a mode");
        }
        value = args[++i];
      } else {
        value = a.substr(8);
      }
      cl.scale = parse_scale_mode(value);
      if (!cl.scale) {
        return fail("unknown scale mode '" + std::string(value) + "'");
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

}  // namespace hosts
