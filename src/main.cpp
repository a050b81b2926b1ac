// vellaxo: the reader. With no arguments it reads the issue in the current folder; the
// command line (hosts/command_line.h) may name the issue's folder or container and set
// how the window shows it. Where no issue is found, it says so and ends with status 1.
// Every fatal ending keeps the issue's own message on standard output, adds one line on
// standard error naming the file and what is wrong, and ends with status 1.

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"
#include "container/container.h"
#include "container/directory_reader.h"
#include "hosts/command_line.h"
#include "hosts/sdl/config_fallback.h"
#include "hosts/sdl/host_settings.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/terminal.h"
#include "os/regular_file.h"
#include "platform/machine.h"
#include "shell/reader.h"

#ifndef VX_VERSION
#define VX_VERSION "0"
#endif

namespace {

constexpr int kUsageStatus = 2;
constexpr int kFailureStatus = 1;

// Makes ISSUE's folder the current one: ISSUE is that folder, or a file in it (the
// container, then kept in `named_file` as an absolute path). False with a message on
// standard error when it is neither.
bool enter_issue_folder(const std::string& issue, std::filesystem::path* named_file) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path path(issue);
  fs::path folder;
  if (fs::is_directory(path, ec)) {
    folder = path;
  } else if (fs::exists(path, ec)) {
    *named_file = fs::absolute(path, ec);
    folder = path.parent_path();
    if (folder.empty()) {
      folder = ".";
    }
  } else {
    os::write_all(STDERR_FILENO, "vellaxo: " + issue + ": no such folder or file\n");
    return false;
  }
  if (::chdir(folder.c_str()) != 0) {
    os::write_all(STDERR_FILENO,
                  "vellaxo: " + folder.string() + ": " + std::strerror(errno) + "\n");
    return false;
  }
  return true;
}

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
  if (cl.fullscreen) {
    options.settings.window.fullscreen = *cl.fullscreen;
  }
  if (cl.scale) {
    options.settings.scale = *cl.scale;
  }
  return options;
}

// Nothing to read where the reader looked (`where`: what it found there): says so and how
// to name an issue, on standard error and, when nobody may see that (no terminal: a
// desktop launch), in the window until a key or a click. Nothing is written.
int no_issue(const hosts::CommandLine& cl, const std::string& where,
             const std::optional<std::filesystem::path>& settings_path) {
  const std::string message =
      "vellaxo: no issue here: " + where +
      ".\n"
      "Start the reader in an issue's folder, or name the folder or its container:\n"
      "  vellaxo /path/to/issue\n";
  os::write_all(STDERR_FILENO, message);
  const bool unseen = !hosts::standard_input_can_answer() && !::isatty(STDERR_FILENO);
  if (cl.text_window || unseen) {
    const hosts::SettingsFile loaded =
        settings_path ? hosts::load_host_settings(*settings_path) : hosts::SettingsFile{};
    hosts::SdlHost host(host_options(cl, loaded));
    host.show_message(message + "\n(A key or a click closes this window.)\n");
  }
  return kFailureStatus;
}

// What the container's own directory shows about a damaged file: members whose bytes run
// past its end (it was cut), or a directory that the file ends inside. Empty when nothing is
// wrong there, or the file is too large to look at whole.
std::string container_damage(const std::filesystem::path& container) {
  constexpr uint64_t kLargestLookedAt = 64u << 20;
  std::string reason;
  const auto bytes = os::read_regular_file(container, kLargestLookedAt, &reason);
  if (!bytes) {
    return {};
  }
  const container::Directory directory = container::read_directory(*bytes);
  size_t cut = 0;
  for (const container::DirectoryEntry& entry : directory.entries) {
    cut += container::member_in_file(entry, bytes->size()) ? 0 : 1;
  }
  if (cut != 0) {
    return "container cut at byte " + std::to_string(bytes->size()) + ": " + std::to_string(cut) +
           " of its " + std::to_string(directory.entries.size()) + " members run past its end";
  }
  return directory.terminated() ? std::string() : directory.problem;
}

// The line on standard error and the status of a run that `ending` ended (nothing: the
// first-run setup ended it). `status` is what the run ended with.
int report_ending(const std::optional<shell::Reader::Ending>& ending, int status,
                  const std::filesystem::path& container, const std::filesystem::path& folder) {
  std::string line;
  if (ending && ending->message != container::kMsgGoodbye) {
    std::string what = ending->cause.empty() ? "the reader's message above" : ending->cause;
    if (what.find("container cut at byte") == std::string::npos) {
      if (const std::string damage = container_damage(container); !damage.empty()) {
        what += " (" + damage + ")";
      }
    }
    line = container.string() + ": " + what;
  } else if (!ending && status == 0) {
    // "File create error.": the setup's answers cannot be kept.
    line = (folder / config::kConfigFile).string() + ": cannot be created or written";
  } else {
    return status;
  }
  os::write_all(STDERR_FILENO, "vellaxo: " + hosts::without_controls(line) + "\n");
  return kFailureStatus;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const hosts::CommandLine cl = hosts::parse_command_line(args);
  switch (cl.action) {
    case hosts::CommandLine::Action::kHelp:
      os::write_all(STDOUT_FILENO, hosts::usage_text());
      return 0;
    case hosts::CommandLine::Action::kVersion:
      os::write_all(STDOUT_FILENO, "vellaxo " VX_VERSION "\n");
      return 0;
    case hosts::CommandLine::Action::kUsageError:
      os::write_all(STDERR_FILENO, "vellaxo: " + cl.error + "\n");
      os::write_all(STDERR_FILENO, hosts::usage_text());
      return kUsageStatus;
    case hosts::CommandLine::Action::kRun:
      break;
  }
  std::filesystem::path named_file;
  if (!cl.issue.empty() && !enter_issue_folder(cl.issue, &named_file)) {
    return kFailureStatus;
  }
  const std::optional<std::filesystem::path> settings_path = hosts::host_settings_path();
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::current_path(ec);
  // The issue is found before anything else: without it the reader would ask its setup
  // questions and write Vx.Cfg only to end at its first read of the container.
  const std::optional<std::filesystem::path> container =
      platform::DosFiles(folder).resolve(container::kContainerFile);
  const std::string name(container::kContainerFile);
  if (!container || !std::filesystem::is_regular_file(*container, ec)) {
    return no_issue(cl,
                    hosts::without_controls(folder.string()) + " holds no " + name +
                        " (looked for in any case of its letters)",
                    settings_path);
  }
  if (!named_file.empty() && !std::filesystem::equivalent(named_file, *container, ec)) {
    return no_issue(cl,
                    hosts::without_controls(named_file.string()) +
                        " is not an issue's container (" + name + ")",
                    settings_path);
  }
  const hosts::SettingsFile loaded =
      settings_path ? hosts::load_host_settings(*settings_path) : hosts::SettingsFile{};
  hosts::SdlHostOptions options = host_options(cl, loaded);
  // Programs of program links: the answers kept per issue live with the reader's state.
  options.container = *container;
  if (const auto state = hosts::state_folder()) {
    options.program_answers = *state / "programs";
  }
  hosts::SdlHost host(options);
  platform::Machine machine(host);
  if (const auto elsewhere = hosts::config_fallback(folder, std::string(container::kContainerFile),
                                                    config::kConfigFile)) {
    machine.dos().files().redirect(config::kConfigFile, *elsewhere);
  }
  shell::Reader reader(machine);
  int status = 0;
  try {
    reader.run();
  } catch (const platform::ProcessExit& exit) {
    status = exit.status;
  }
  status = report_ending(reader.ending(), status, *container, folder);
  host.linger();
  if (settings_path) {
    hosts::HostSettings now = host.settings();
    now.scale = loaded.settings.scale;  // a --scale of this run is not kept
    std::string error;
    if (!hosts::save_host_settings(*settings_path, now, loaded, &error)) {
      os::write_all(STDERR_FILENO,
                    "vellaxo: cannot write " + settings_path->string() + ": " + error + "\n");
    }
  }
  return status;
}
