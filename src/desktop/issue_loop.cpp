#include "desktop/issue_loop.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "codepage/codepage.h"
#include "config/config.h"
#include "container/container.h"
#include "desktop/config_fallback.h"
#include "desktop/ending_report.h"
#include "desktop/fresh_setup.h"
#include "desktop/issue_finder.h"
#include "desktop/program_consent.h"
#include "desktop/reading_places.h"
#include "desktop/sdl/sdl_host.h"
#include "desktop/settings_schema.h"
#include "os/write_all.h"
#include "platform/machine.h"
#include "shell/reader.h"
#include "shell/shown_pages.h"

namespace desktop {
namespace {

// The reader's own settings, their warnings said once on standard error (those of [keys]
// as the host starts), and the host's options from them and the command line. --scale
// holds for this run only; --fullscreen and --window only choose how the window starts.
desktop::SdlHostOptions host_options(const desktop::CommandLine& cl,
                                     const desktop::SettingsFile& loaded) {
  for (const std::string& warning : loaded.warnings) {
    os::write_all(STDERR_FILENO, "vellaxo: " + warning + "\n");
  }
  desktop::SdlHostOptions options;
  options.text_in_window = cl.text_window || !desktop::standard_input_can_answer();
  options.settings = loaded.settings;
  for (const std::string& assignment : cl.set) {
    desktop::set_setting(assignment, options.settings);  // checked before
  }
  if (cl.fullscreen) {
    options.settings.window.fullscreen = *cl.fullscreen;
  }
  if (cl.scale) {
    options.settings.scale = *cl.scale;
  }
  return options;
}

// Reads the issue `found` on `host` until it ends; the status of its ending, whose line
// goes on standard error and in the window (`host.linger`).
// With `setup`, the first-run questions are asked again (FreshSetup).
int read_issue(desktop::SdlHost& host, shell::ShownPages& shown, const FoundIssue& found,
               const desktop::SettingsPlace& place,
               const std::optional<std::filesystem::path>& history_file, bool resume, bool setup) {
  if (::chdir(found.folder.c_str()) != 0) {
    os::write_all(STDERR_FILENO,
                  "vellaxo: " + found.folder.string() + ": " + std::strerror(errno) + "\n");
    return kFailureStatus;
  }
  // The folder as the system names it now that it is the current one (links resolved), as
  // the state kept for the issue knows it.
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::current_path(ec);
  const std::filesystem::path container = folder / found.container.filename();
  host.enter_issue(container);
  platform::Machine machine(host);
  const auto elsewhere = desktop::config_fallback(folder, std::string(container::kContainerFile),
                                                  config::kConfigFile, place.state);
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
  const desktop::ProgramIssue key_of{folder, container};
  ReadingPlaces places(
      history_file, {std::string(), 0, folder, container, std::nullopt}, resume,
      [&host](const std::vector<std::string>& lines) { return host.offer_return(lines); },
      [] { return static_cast<int64_t>(::time(nullptr)); },
      [&key_of] { return desktop::ProgramConsent::issue_key(key_of); });
  // The place of each page is written once the reader waits for the user again.
  host.set_idle_task([&places] { places.save_pending(); });
  struct IdleTaskEnds {
    desktop::SdlHost& host;
    ~IdleTaskEnds() { host.set_idle_task(nullptr); }
  } idle_task_ends{host};
  shell::Reader reader(machine, &shown, &shown, &places);
  shown.set_reader(&reader);
  int status = 0;
  try {
    reader.run();
  } catch (const platform::ProcessExit& exit) {
    status = exit.status;
  }
  shown.set_reader(nullptr);  // the reader ends here; the window outlives it
  const std::string line = ending_line(reader.ending(), status, container, folder);
  if (line.empty()) {
    return status;
  }
  os::write_all(STDERR_FILENO, line);
  host.tell_cause(line);
  return kFailureStatus;
}

}  // namespace

int read_issues(const desktop::CommandLine& cl, const desktop::SettingsPlace& place) {
  std::error_code ec;
  const std::filesystem::path start_folder = std::filesystem::current_path(ec);
  FoundIssue found = find_issue(cl.issue);
  if (!found.error.empty() && !found.no_issue_here) {
    os::write_all(STDERR_FILENO, found.error);
    return kFailureStatus;
  }
  // Nothing to read here: said on standard error and, when nobody may see that (no
  // terminal: a desktop launch), the issue shelf is shown in the window, to choose one.
  const bool unseen = !desktop::standard_input_can_answer() && !::isatty(STDERR_FILENO);
  if (!found.error.empty()) {
    os::write_all(STDERR_FILENO, found.error + kHowToName);
    if (!cl.text_window && !unseen) {
      return kFailureStatus;
    }
  }
  const std::optional<std::filesystem::path>& settings_path = place.settings;
  const desktop::SettingsFile loaded =
      settings_path ? desktop::load_settings(*settings_path) : desktop::SettingsFile{};
  desktop::SdlHostOptions options = host_options(cl, loaded);
  // Programs of program links: the answers kept per issue live with the reader's state, and
  // so do the issues read. A program that a setting refuses names the settings file.
  options.settings_file = settings_path;
  std::optional<std::filesystem::path> history_file;
  if (place.state) {
    options.program_answers = *place.state / "programs";
    history_file = *place.state / "shelf";
  }
  // What the screen shows as text, for the host's copy, speech and keyboard focus.
  shell::ShownPages shown;
  options.shown_text = &shown;
  options.reading_history = history_file;
  options.start_folder = start_folder;
  options.container_name = std::string(container::kContainerFile);
  options.check_issue = why_no_issue;
  options.window_at_first_wait = true;
  desktop::SdlHost host(options);
  int status = kFailureStatus;
  if (!found.error.empty()) {
    const std::string first_line = found.error.substr(std::string_view("vellaxo: ").size());
    const auto chosen = host.choose_issue(first_line + ".");
    if (!chosen) {
      return kFailureStatus;
    }
    found = find_issue(chosen->string());
  }
  // One issue after another on the same window, as long as the shelf names the next; --setup
  // asks the first one's questions again.
  for (bool setup = cl.setup;; setup = false) {
    if (!found.error.empty()) {
      os::write_all(STDERR_FILENO, found.error + "\n");
      break;
    }
    status = read_issue(host, shown, found, place, history_file, options.settings.resume, setup);
    const auto next = host.take_chosen_issue();
    if (!next) {
      break;
    }
    found = find_issue(next->string());
  }
  host.linger();
  if (settings_path) {
    // A --scale or --set of this run is not kept.
    desktop::Settings now = desktop::without_set_settings(host.settings(), loaded.settings, cl.set);
    now.scale = loaded.settings.scale;
    std::string error;
    if (!desktop::save_settings(*settings_path, now, loaded, &error)) {
      os::write_all(STDERR_FILENO,
                    "vellaxo: cannot write " + settings_path->string() + ": " + error + "\n");
    }
  }
  return status;
}

}  // namespace desktop
