// vellaxo: the reader. With no arguments it reads the issue in the current folder; the
// command line (desktop/command_line.h) may name the issue's folder or container and set
// how the window shows it. Where no issue is found, it says so and ends with status 1; when
// that cannot be seen (a desktop launch), the issue shelf in the window offers to choose one
// (desktop/desktop_reader.h). Every fatal ending keeps the issue's own message on standard
// output, adds one line on standard error naming the file and what is wrong
// (desktop/ending_report.h), and ends with status 1.

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codepage/codepage.h"
#include "desktop/command_line.h"
#include "desktop/ending_report.h"
#include "desktop/sdl/sdl_desktop.h"
#include "desktop/settings_place.h"
#include "desktop/settings_schema.h"
#include "os/write_all.h"

#ifndef VX_VERSION
#define VX_VERSION "0"
#endif

namespace {

constexpr int kUsageStatus = 2;

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  desktop::CommandLine cl = desktop::parse_command_line(args);
  // Where the settings and the state are kept (settings_place.h).
  const desktop::SettingsPlace place = desktop::settings_place(
      desktop::running_program_folder(),
      cl.config ? std::optional<std::filesystem::path>(*cl.config) : std::nullopt);
  const std::string settings_name = place.settings ? place.settings->string() : std::string();
  // --set: each checked now, as the file's lines are, and applied after the file's.
  desktop::Settings set_check;
  for (const std::string& assignment : cl.set) {
    if (cl.action != desktop::CommandLine::Action::kRun) {
      break;
    }
    if (const auto error = desktop::set_setting(assignment, set_check)) {
      cl.action = desktop::CommandLine::Action::kUsageError;
      cl.error = *error;
    }
  }
  switch (cl.action) {
    case desktop::CommandLine::Action::kHelp:
      os::write_all(STDOUT_FILENO, desktop::usage_text(settings_name));
      return 0;
    case desktop::CommandLine::Action::kVersion:
      os::write_all(STDOUT_FILENO, "vellaxo " VX_VERSION "\n");
      return 0;
    case desktop::CommandLine::Action::kPrintConfigPath:
      if (!place.settings) {
        os::write_all(STDERR_FILENO,
                      "vellaxo: no settings file: neither XDG_CONFIG_HOME nor HOME is set\n");
        return desktop::kFailureStatus;
      }
      os::write_all(STDOUT_FILENO, codepage::without_controls(settings_name) + "\n");
      return 0;
    case desktop::CommandLine::Action::kUsageError:
      os::write_all(STDERR_FILENO, "vellaxo: " + cl.error + "\n");
      os::write_all(STDERR_FILENO, desktop::usage_text(settings_name));
      return kUsageStatus;
    case desktop::CommandLine::Action::kRun:
      break;
  }
  return desktop::read_issues(cl, place);
}
