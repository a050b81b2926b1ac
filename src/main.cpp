// vellaxo: the reader. With no arguments it reads the issue in the current folder; the
// command line (hosts/command_line.h) may name the issue's folder or container and set
// how the window shows it. Where no issue is found, it says so and ends with status 1; when
// that cannot be seen (a desktop launch), the issue shelf in the window offers to choose one.
// Every fatal ending keeps the issue's own message on standard output, adds one line on
// standard error naming the file and what is wrong, and ends with status 1.

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codepage/codepage.h"
#include "config/config.h"
#include "container/container.h"
#include "desktop/command_line.h"
#include "desktop/program_consent.h"
#include "desktop/config_fallback.h"
#include "desktop/host_settings.h"
#include "desktop/sdl/sdl_host.h"
#include "desktop/settings_place.h"
#include "hosts/sdl/terminal.h"
#include "desktop/shelf/reading_history.h"
#include "os/new_file.h"
#include "os/regular_file.h"
#include "platform/machine.h"
#include "shell/ending_cause.h"
#include "shell/reader.h"
#include "shell/shown_pages.h"

#ifndef VX_VERSION
#define VX_VERSION "0"
#endif

namespace {

constexpr int kUsageStatus = 2;
constexpr int kFailureStatus = 1;

// An issue found where the command line or the shelf points.
struct FoundIssue {
  std::filesystem::path folder;     // absolute
  std::filesystem::path container;  // in `folder`
  std::string error;                // why there is none ("vellaxo: ..." lines)
  bool no_issue_here = false;       // the error is the "no issue here" case
};

// The issue at ISSUE (empty: the current folder): ISSUE is its folder, or a file in it,
// which must then be its container.
FoundIssue find_issue(const std::string& issue) {
  namespace fs = std::filesystem;
  FoundIssue found;
  std::error_code ec;
  const fs::path path(issue.empty() ? "." : issue);
  fs::path named_file;
  if (fs::is_directory(path, ec)) {
    found.folder = fs::absolute(path, ec);
  } else if (fs::exists(path, ec)) {
    named_file = fs::absolute(path, ec);
    found.folder = named_file.parent_path();
  } else {
    found.error = "vellaxo: " + hosts::without_controls(issue) + ": no such folder or file\n";
    return found;
  }
  found.folder = found.folder.lexically_normal();
  if (found.folder.has_relative_path() && !found.folder.has_filename()) {
    found.folder = found.folder.parent_path();
  }
  // The issue is found before anything else: without it the reader would ask its setup
  // questions and write Vx.Cfg only to end at its first read of the container.
  const std::optional<fs::path> container =
      platform::DosFiles(found.folder).resolve(container::kContainerFile);
  const std::string name(container::kContainerFile);
  found.no_issue_here = true;
  if (!container || !fs::is_regular_file(*container, ec)) {
    found.error = "vellaxo: no issue here: " + hosts::without_controls(found.folder.string()) +
                  " holds no " + name + " (looked for in any case of its letters)";
  } else if (!named_file.empty() && !fs::equivalent(named_file, *container, ec)) {
    found.error = "vellaxo: no issue here: " + hosts::without_controls(named_file.string()) +
                  " is not an issue's container (" + name + ")";
  } else {
    found.container = *container;
    found.no_issue_here = false;
  }
  return found;
}

// What "no issue here" says, after its first line, on standard error and in the window.
constexpr char kHowToName[] =
    ".\n"
    "Start the reader in an issue's folder, or name the folder or its container:\n"
    "  vellaxo /path/to/issue\n";

// The reader's own settings, their warnings said once on standard error (those of [keys]
// as the host starts), and the host's options from them and the command line. --scale
// holds for this run only; --fullscreen and --window only choose how the window starts.
hosts::SdlHostOptions host_options(const hosts::CommandLine& cl,
                                   const hosts::SettingsFile& loaded) {
  for (const std::string& warning : loaded.warnings) {
    os::write_all(STDERR_FILENO, "vellaxo: " + warning + "\n");
  }
  hosts::SdlHostOptions options;
  options.text_in_window = cl.text_window || !hosts::standard_input_can_answer();
  options.settings = loaded.settings;
  for (const std::string& assignment : cl.set) {
    hosts::set_host_setting(assignment, options.settings);  // checked before
  }
  if (cl.fullscreen) {
    options.settings.window.fullscreen = *cl.fullscreen;
  }
  if (cl.scale) {
    options.settings.scale = *cl.scale;
  }
  return options;
}

// The issues read and the page last shown in each (platform/shelf/reading_history.h): the
// issue is noted as it is entered, its place at every page shown while `resume` is on, and
// the place kept from before is offered once after the intro.
class ReadingPlaces : public shell::PlaceKeeper {
 public:
  ReadingPlaces(hosts::SdlHost& host, std::optional<std::filesystem::path> file,
                hosts::ReadIssue issue, bool resume)
      : host_(host), file_(std::move(file)), issue_(std::move(issue)), resume_(resume) {
    if (!file_) {
      return;
    }
    const hosts::ReadingHistory history = hosts::ReadingHistory::load(*file_);
    if (const hosts::ReadIssue* before = history.find(issue_.key); before && resume_) {
      kept_ = before->place;
    }
    issue_.place = kept_;  // kept until another page is shown
    save();
  }

  std::optional<shell::Place> place_to_return_to() override {
    if (!resume_ || !kept_) {
      return std::nullopt;
    }
    const hosts::ReadingPlace place = *std::exchange(kept_, std::nullopt);
    if (place.name == shell::kContentsName && place.page == 0) {
      return std::nullopt;  // where the reader is already
    }
    const std::string title = codepage::dos_text_to_utf8(place.title);
    if (!host_.offer_return(
            {"You were reading \"" + title + "\", page " + std::to_string(place.page + 1) + ".", "",
             "Enter or a click here: go back there.", "Another key: stay at the contents."})) {
      return std::nullopt;
    }
    return shell::Place{place.name, place.title, place.column_width, place.page};
  }

  void shown(const shell::Place& place) override {
    if (!resume_) {
      return;
    }
    const hosts::ReadingPlace now{place.name, place.title, place.column_width, place.page};
    if (issue_.place == now) {
      return;
    }
    issue_.place = now;
    save();
  }

 private:
  // The file is read again before each write: another reader may have noted its issue.
  void save() {
    if (!file_) {
      return;
    }
    hosts::ReadingHistory history = hosts::ReadingHistory::load(*file_);
    issue_.when = static_cast<int64_t>(::time(nullptr));
    history.note(issue_);
    std::string error;
    if (!history.save(*file_, &error) && !warned_) {
      warned_ = true;
      os::write_all(STDERR_FILENO,
                    "vellaxo: cannot write " + file_->string() + ": " + error + "\n");
    }
  }

  hosts::SdlHost& host_;
  std::optional<std::filesystem::path> file_;
  hosts::ReadIssue issue_;
  bool resume_;
  std::optional<hosts::ReadingPlace> kept_;
  bool warned_ = false;
};

// The line on standard error (and in the window, `host.linger`) and the status of a run that
// `ending` ended (nothing: the first-run setup ended it). `status` is what the run ended with.
int report_ending(hosts::SdlHost& host, const std::optional<shell::Reader::Ending>& ending,
                  int status, const std::filesystem::path& container,
                  const std::filesystem::path& folder) {
  std::string line;
  if (ending) {
    line = shell::ending_cause(*ending, container);
  } else if (status == 0) {
    // "File create error.": the setup's answers cannot be kept.
    line = (folder / config::kConfigFile).string() + ": cannot be created or written";
  }
  if (line.empty()) {
    return status;
  }
  line = "vellaxo: " + hosts::without_controls(line) + "\n";
  os::write_all(STDERR_FILENO, line);
  host.tell_cause(line);
  return kFailureStatus;
}

// With --setup: the issue's Vx.Cfg is made afresh in a folder of its own, so that the
// first-run questions are asked; the answers take the place of the old file only once they
// are all given (and the run's colour scheme is written into them), and an abandoned setup
// leaves the old file as it was.
class FreshSetup {
 public:
  FreshSetup(platform::Machine& machine, std::filesystem::path target)
      : target_(std::move(target)) {
    std::string pattern = (std::filesystem::temp_directory_path(ec_) / "vellaxo-setup-XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr) {
      os::write_all(STDERR_FILENO, "vellaxo: --setup: cannot make a folder in " + pattern + ": " +
                                       std::strerror(errno) + "\n");
      return;
    }
    folder_ = pattern;
    machine.dos().files().redirect(config::kConfigFile, folder_ / config::kConfigFile);
  }
  ~FreshSetup() {
    if (folder_.empty()) {
      return;
    }
    std::string reason;
    if (const auto bytes = os::read_regular_file(folder_ / config::kConfigFile, 64, &reason)) {
      if (const int err = os::replace_file(target_, *bytes); err != 0) {
        os::write_all(STDERR_FILENO, "vellaxo: cannot write " + target_.string() + ": " +
                                         std::strerror(err) + "\n");
      }
    }
    std::filesystem::remove_all(folder_, ec_);
  }
  FreshSetup(const FreshSetup&) = delete;
  FreshSetup& operator=(const FreshSetup&) = delete;

 private:
  std::filesystem::path target_;
  std::filesystem::path folder_;
  std::error_code ec_;
};

// Reads the issue `found` on `host` until it ends; the status of its ending.
// With `setup`, the first-run questions are asked again (FreshSetup).
int read_issue(hosts::SdlHost& host, shell::ShownPages& shown, const FoundIssue& found,
               const hosts::SettingsPlace& place,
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
  const auto elsewhere = hosts::config_fallback(folder, std::string(container::kContainerFile),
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
  const hosts::ProgramIssue key_of{folder, container};
  ReadingPlaces places(
      host, history_file,
      {hosts::ProgramConsent::issue_key(key_of), 0, folder, container, std::nullopt}, resume);
  shell::Reader reader(machine, &shown, &shown, &places);
  shown.set_reader(&reader);
  int status = 0;
  try {
    reader.run();
  } catch (const platform::ProcessExit& exit) {
    status = exit.status;
  }
  shown.set_reader(nullptr);  // the reader ends here; the window outlives it
  return report_ending(host, reader.ending(), status, container, folder);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  hosts::CommandLine cl = hosts::parse_command_line(args);
  // Where the settings and the state are kept (settings_place.h).
  const hosts::SettingsPlace place = hosts::settings_place(
      hosts::running_program_folder(),
      cl.config ? std::optional<std::filesystem::path>(*cl.config) : std::nullopt);
  const std::string settings_name = place.settings ? place.settings->string() : std::string();
  // --set: each checked now, as the file's lines are, and applied after the file's.
  hosts::HostSettings set_check;
  for (const std::string& assignment : cl.set) {
    if (cl.action != hosts::CommandLine::Action::kRun) {
      break;
    }
    if (const auto error = hosts::set_host_setting(assignment, set_check)) {
      cl.action = hosts::CommandLine::Action::kUsageError;
      cl.error = *error;
    }
  }
  switch (cl.action) {
    case hosts::CommandLine::Action::kHelp:
      os::write_all(STDOUT_FILENO, hosts::usage_text(settings_name));
      return 0;
    case hosts::CommandLine::Action::kVersion:
      os::write_all(STDOUT_FILENO, "vellaxo " VX_VERSION "\n");
      return 0;
    case hosts::CommandLine::Action::kPrintConfigPath:
      if (!place.settings) {
        os::write_all(STDERR_FILENO,
                      "vellaxo: no settings file: neither XDG_CONFIG_HOME nor HOME is set\n");
        return kFailureStatus;
      }
      os::write_all(STDOUT_FILENO, hosts::without_controls(settings_name) + "\n");
      return 0;
    case hosts::CommandLine::Action::kUsageError:
      os::write_all(STDERR_FILENO, "vellaxo: " + cl.error + "\n");
      os::write_all(STDERR_FILENO, hosts::usage_text(settings_name));
      return kUsageStatus;
    case hosts::CommandLine::Action::kRun:
      break;
  }
  std::error_code ec;
  const std::filesystem::path start_folder = std::filesystem::current_path(ec);
  FoundIssue found = find_issue(cl.issue);
  if (!found.error.empty() && !found.no_issue_here) {
    os::write_all(STDERR_FILENO, found.error);
    return kFailureStatus;
  }
  // Nothing to read here: said on standard error and, when nobody may see that (no
  // terminal: a desktop launch), the issue shelf is shown in the window, to choose one.
  const bool unseen = !hosts::standard_input_can_answer() && !::isatty(STDERR_FILENO);
  if (!found.error.empty()) {
    os::write_all(STDERR_FILENO, found.error + kHowToName);
    if (!cl.text_window && !unseen) {
      return kFailureStatus;
    }
  }
  const std::optional<std::filesystem::path>& settings_path = place.settings;
  const hosts::SettingsFile loaded =
      settings_path ? hosts::load_host_settings(*settings_path) : hosts::SettingsFile{};
  hosts::SdlHostOptions options = host_options(cl, loaded);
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
  options.check_issue = [](const std::filesystem::path& path) -> std::optional<std::string> {
    const FoundIssue chosen = find_issue(path.string());
    if (chosen.error.empty()) {
      return std::nullopt;
    }
    std::string why = chosen.error.substr(std::string_view("vellaxo: ").size());
    while (!why.empty() && why.back() == '\n') {
      why.pop_back();
    }
    return why;
  };
  hosts::SdlHost host(options);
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
    hosts::HostSettings now = hosts::without_set_settings(host.settings(), loaded.settings, cl.set);
    now.scale = loaded.settings.scale;
    std::string error;
    if (!hosts::save_host_settings(*settings_path, now, loaded, &error)) {
      os::write_all(STDERR_FILENO,
                    "vellaxo: cannot write " + settings_path->string() + ": " + error + "\n");
    }
  }
  return status;
}
