// The desktop model's run: the issue and the settings found before anything shows, then the
// loop over issues (desktop_reader.h).

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "config/config.h"
#include "container/container.h"
#include "desktop/config_fallback.h"
#include "desktop/desktop_reader.h"
#include "desktop/ending_report.h"
#include "desktop/fresh_setup.h"
#include "desktop/reading_places.h"
#include "os/write_all.h"
#include "platform/machine.h"
#include "shell/reader.h"

namespace desktop {
namespace {

// Whether standard input is a terminal, a pipe, a socket or a file: the text mode of the
// terminal can then be used. Not so for no input at all, /dev/null or another device (a
// desktop launch).
bool standard_input_can_answer() {
  struct stat st {};
  if (::fstat(STDIN_FILENO, &st) != 0) {
    return false;
  }
  return ::isatty(STDIN_FILENO) || S_ISFIFO(st.st_mode) || S_ISREG(st.st_mode) ||
         S_ISSOCK(st.st_mode);
}

}  // namespace

std::optional<DesktopRun> start_run(const CommandLine& command_line, const SettingsPlace& place,
                                    int& status) {
  status = kFailureStatus;
  DesktopRun run;
  run.command_line = command_line;
  run.place = place;
  std::error_code ec;
  run.start_folder = std::filesystem::current_path(ec);
  run.found = find_issue(command_line.issue);
  if (!run.found.error.empty() && !run.found.no_issue_here) {
    os::write_all(STDERR_FILENO, run.found.error);
    return std::nullopt;
  }
  // Nothing to read here: said on standard error and, when nobody may see that (no
  // terminal: a desktop launch), the issue shelf is shown in the window, to choose one.
  const bool can_answer = standard_input_can_answer();
  const bool unseen = !can_answer && !::isatty(STDERR_FILENO);
  if (!run.found.error.empty()) {
    os::write_all(STDERR_FILENO, run.found.error + kHowToName);
    if (!command_line.text_window && !unseen) {
      return std::nullopt;
    }
  }
  // The reader's own settings, their warnings said once on standard error (those of [keys]
  // as the model starts). --scale holds for this run only; --fullscreen and --window only
  // choose how the window starts.
  if (place.settings) {
    run.loaded = load_settings(*place.settings);
  }
  for (const std::string& warning : run.loaded.warnings) {
    os::write_all(STDERR_FILENO, "vellaxo: " + warning + "\n");
  }
  run.settings = run.loaded.settings;
  for (const std::string& assignment : command_line.set) {
    set_setting(assignment, run.settings);  // checked before
  }
  if (command_line.fullscreen) {
    run.settings.window.fullscreen = *command_line.fullscreen;
  }
  if (command_line.scale) {
    run.settings.scale = *command_line.scale;
  }
  run.text_in_window = command_line.text_window || !can_answer;
  return run;
}

int DesktopReader::read_issues() {
  FoundIssue found = run_.found;
  int status = kFailureStatus;
  if (!found.error.empty()) {
    const std::string first_line = found.error.substr(std::string_view("vellaxo: ").size());
    std::optional<std::filesystem::path> chosen;
    if (window_.show_text_in_window()) {
      chosen = run_shelf(first_line + ".").chosen;
    }
    if (!chosen) {
      return kFailureStatus;
    }
    found = find_issue(chosen->string());
  }
  // One issue after another on the same window, as long as the shelf names the next; --setup
  // asks the first one's questions again.
  for (bool setup = run_.command_line.setup;; setup = false) {
    if (!found.error.empty()) {
      os::write_all(STDERR_FILENO, found.error + "\n");
      break;
    }
    status = read_issue(found, setup);
    const std::optional<std::filesystem::path> next = std::exchange(chosen_issue_, std::nullopt);
    if (!next) {
      break;
    }
    found = find_issue(next->string());
  }
  window_.linger(cause_, run_.settings.goodbye);
  keep_settings();
  return status;
}

int DesktopReader::read_issue(const FoundIssue& found, bool setup) {
  cause_.clear();
  // The folder as the system names it (links resolved), as the state kept for the issue
  // knows it; the machine's current folder, where its DOS finds the container and Vx.Cfg.
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::canonical(found.folder, ec);
  if (ec) {
    os::write_all(STDERR_FILENO, "vellaxo: " + found.folder.string() + ": " + ec.message() + "\n");
    return kFailureStatus;
  }
  const std::filesystem::path container = folder / found.container.filename();
  platform::MachineConfig config;
  config.current_directory = folder;
  platform::Machine machine(host_, config);
  const auto elsewhere = config_fallback(folder, std::string(container::kContainerFile),
                                         config::kConfigFile, run_.place.state);
  if (elsewhere) {
    machine.dos().files().redirect(config::kConfigFile, *elsewhere);
  }
  std::optional<FreshSetup> fresh;
  if (setup) {
    fresh.emplace(machine, elsewhere.value_or(machine.dos()
                                                  .files()
                                                  .resolve(config::kConfigFile)
                                                  .value_or(folder / config::kConfigFile)));
  }
  const ProgramIssue key_of{folder, container};
  ReadingPlaces places(
      history_file_, {std::string(), 0, folder, container, std::nullopt}, run_.settings.resume,
      [this](const std::vector<std::string>& lines) { return window_.offer(lines); },
      [] { return static_cast<int64_t>(::time(nullptr)); },
      [&key_of] { return ProgramConsent::issue_key(key_of); });
  shell::Reader reader(machine, &shown_, &shown_, &places);
  // The issue being read, for what happens in the window meanwhile: the place of each page is
  // written once the reader waits for the user again (idle), the whole article copied from
  // the reader.
  Reading reading{folder, container, places, reader};
  reading_ = &reading;
  struct ReadingEnds {
    DesktopReader& model;
    ~ReadingEnds() { model.reading_ = nullptr; }
  } reading_ends{*this};
  int status = 0;
  try {
    reader.run();
  } catch (const platform::ProcessExit& exit) {
    status = exit.status;
  }
  const std::string line = ending_line(reader.ending(), status, container, folder);
  if (line.empty()) {
    return status;
  }
  os::write_all(STDERR_FILENO, line);
  cause_ = line;
  return kFailureStatus;
}

void DesktopReader::keep_settings() const {
  const std::optional<std::filesystem::path>& path = run_.place.settings;
  if (!path) {
    return;
  }
  // A --scale or --set of this run is not kept.
  Settings now = without_set_settings(settings_now(), run_.loaded.settings, run_.command_line.set);
  now.scale = run_.loaded.settings.scale;
  std::string error;
  if (!desktop::save_settings(*path, now, run_.loaded, &error)) {
    os::write_all(STDERR_FILENO, "vellaxo: cannot write " + path->string() + ": " + error + "\n");
  }
}

}  // namespace desktop
