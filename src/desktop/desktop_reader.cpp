// The desktop model's answers to what happens in the window: keys by the table of actions,
// the reading aids at each pointer read, the shelf over a page, and program links. The loop
// over issues is in issue_loop.cpp.

#include "desktop/desktop_reader.h"

#include <unistd.h>

#include "codepage/codepage.h"
#include "desktop/keys_help.h"
#include "desktop/reading_places.h"
#include "desktop/user_language.h"
#include "os/program_file.h"
#include "os/user_folders.h"
#include "os/write_all.h"
#include "platform/input_sink.h"

namespace desktop {
namespace {

// What the issue's folder holds, as the question says and the fence shows it.
hosts::FolderKind folder_kind_of(const os::ProgramFile& program,
                                 const std::filesystem::path& container) {
  return classify_issue_folder(program.folder(), container,
                               os::home_folder().value_or(std::filesystem::path()));
}

// The key bindings from the settings' [keys]; what is left out of them is said once, as the
// reader starts.
KeyBindings key_bindings(const Settings& settings, const KeyNames& names) {
  std::vector<std::string> warnings;
  KeyBindings keys(settings.keys, names, &warnings);
  for (const std::string& warning : warnings) {
    os::write_all(STDERR_FILENO,
                  "vellaxo: settings: " + codepage::without_controls(warning) + "\n");
  }
  return keys;
}

}  // namespace

DesktopReader::DesktopReader(DesktopRun run, platform::Host& host, DesktopWindow& window,
                             const KeyNames& names)
    : run_(std::move(run)),
      host_(host),
      window_(window),
      keys_(key_bindings(run_.settings, names)),
      aids_(
          shown_, run_.settings.speech, run_.settings.speech_language, window_,
          [this] { return host_.now_us(); },
          [this] {
            return reading_ != nullptr ? reading_->reader.whole_article() : std::string();
          }),
      consent_(run_.settings.programs,
               run_.place.state ? std::optional(*run_.place.state / "programs") : std::nullopt),
      history_file_(run_.place.state ? std::optional(*run_.place.state / "shelf") : std::nullopt) {}

DesktopReader::~DesktopReader() = default;

bool DesktopReader::window_action(Action action, bool repeat) {
  switch (action) {
    case Action::kScreenshot:
      if (!repeat) {
        window_.save_screenshot(issue_folder());
      }
      return true;
    case Action::kMute:
    case Action::kLouder:
    case Action::kSofter:
    case Action::kFullscreen:
    case Action::kMagnifier:
      if (!repeat) {
        window_.act(action);
      }
      return true;
    default:
      return false;
  }
}

DesktopReader::KeyUse DesktopReader::key_down(const KeyPress& key, platform::InputSink* input) {
  const std::vector<Action> actions = keys_.actions(key);
  if (input == nullptr) {
    // Text mode in the window: the keys [keys] binds are taken; the window's and the sound's
    // do what they do there, the others nothing.
    for (const Action action : actions) {
      if (!reader_action(action).fixed) {
        window_action(action, key.repeat);
        return KeyUse::kTaken;
      }
    }
    return KeyUse::kMachine;
  }
  aids_.key_pressed();  // speaking stops at any key
  for (const Action action : actions) {
    if (window_action(action, key.repeat)) {
      return KeyUse::kTaken;
    }
    switch (action) {
      case Action::kButton:
        // While the keyboard's focus is shown, a Shift may be the modifier of Shift+Tab.
        if (!key.repeat && aids_.focus_shown() && !input->button_awaited()) {
          return KeyUse::kHoldShift;
        }
        break;
      case Action::kGoOn:
        if (!key.repeat && input->button_awaited()) {
          return KeyUse::kTapButton;
        }
        break;
      case Action::kFocus:
        if (aids_.on_reader_screen(*input)) {
          aids_.move_focus(!key.shift, *input);
          return KeyUse::kTaken;
        }
        break;
      case Action::kFollowLink:
        if (!key.repeat && aids_.on_reader_screen(*input) && aids_.follow_focused(*input)) {
          return KeyUse::kFollowLink;
        }
        break;
      case Action::kCopyPage:
      case Action::kCopyArticle:
        if (!key.repeat) {
          aids_.copy(action == Action::kCopyArticle);
        }
        return KeyUse::kTaken;
      case Action::kKeysHelp:
        if (!key.repeat) {
          window_.show_keys_help(keys_help_lines(keys_));
          return KeyUse::kTaken;
        }
        break;
      case Action::kSpeak:
        if (!key.repeat) {
          aids_.speak_shown();
        }
        return KeyUse::kTaken;
      case Action::kShelf:
        shelf_asked_ = shelf_asked_ || !key.repeat;
        return KeyUse::kTaken;
      default:
        break;  // the machine's
    }
  }
  return KeyUse::kMachine;
}

bool DesktopReader::key_waits(const KeyPress& key) const {
  return aids_.moved_pointer() && keys_.is(key, Action::kFollowLink);
}

void DesktopReader::pointer_used() {
  aids_.pointer_used();
}

void DesktopReader::pointer_read(platform::InputSink& input) {
  aids_.poll(input);
}

void DesktopReader::idle() {
  if (reading_ != nullptr) {
    reading_->places.save_pending();
  }
}

uint64_t DesktopReader::next_deadline_us() const {
  return aids_.note_due_us();
}

bool DesktopReader::shows_text_page() const {
  return !shown_.view().picture;
}

void DesktopReader::after_events(platform::InputSink& input) {
  if (!std::exchange(shelf_asked_, false)) {
    return;
  }
  // What waits for the user's first wait (the issue read now, its page) is written before
  // the shelf reads the file: the shelf may come first, asked during the intro's fade.
  idle();
  const ShelfOutcome outcome = run_shelf("Choose another issue, or Esc to go back to the page.");
  // The issue read now, chosen again: the shelf closes and the page stays.
  if (outcome.chosen && !names_issue(*outcome.chosen, issue_container())) {
    // The issue read now ends as its quit button ends it; the window stays for the next.
    chosen_issue_ = outcome.chosen;
    window_.show_text_in_window();
    input.request_quit();
  }
}

ShelfOutcome DesktopReader::run_shelf(std::string message) {
  const ReadingHistory history =
      history_file_ ? ReadingHistory::load(*history_file_) : ReadingHistory();
  IssueShelf shelf(shelf_entries(history), os::home_folder().value_or("/"), run_.start_folder,
                   std::move(message), std::string(container::kContainerFile));
  return window_.run_shelf(shelf, why_no_issue);
}

bool DesktopReader::confirm_program(const os::ProgramFile& program, std::string_view dos_path,
                                    bool fenced) {
  const std::filesystem::path container = issue_container();
  const ProgramIssue issue{program.folder(), container, program.fd()};
  if (const std::optional<bool> decided = consent_.decided(issue)) {
    if (!*decided) {
      const bool by_setting = consent_.setting() == ProgramsSetting::kNever;
      const std::string settings = run_.place.settings.value_or("the reader's settings").string();
      const std::string answers =
          run_.place.state ? (*run_.place.state / "programs").string() : std::string();
      os::write_all(STDERR_FILENO, "vellaxo: the program link's " +
                                       codepage::printable_utf8(dos_path) + " is not run: " +
                                       (by_setting ? "programs = never in " + settings + "\n"
                                                   : "the answer kept for this issue (delete " +
                                                         answers + " to be asked again)\n"));
      window_.show_notice(
          {"The program of this link is not run.",
           by_setting ? "programs = never in the settings; programs = ask there asks each time:"
                      : "You answered Cancel for this issue and kept the answer. To be asked "
                        "again, delete",
           by_setting ? settings : answers});
    }
    return *decided;
  }
  const hosts::ProgramQuestion question{codepage::dos_text_to_utf8(dos_path),
                                        program.folder().string(), fenced,
                                        folder_kind_of(program, container)};
  const std::optional<ConsentOutcome> outcome = window_.ask_program(question);
  if (!outcome) {
    return false;  // nowhere to ask
  }
  std::string error;
  if (!outcome->quit && !consent_.note(issue, outcome->answer, &error)) {
    os::write_all(STDERR_FILENO, "vellaxo: cannot keep the answer for this issue: " + error + "\n");
  }
  return outcome->answer.run && !outcome->quit;
}

std::vector<std::string> DesktopReader::fence_files(const os::ProgramFile& program) const {
  const std::filesystem::path container = issue_container();
  // A folder holding more than the issue shows the fence only the container and the program.
  std::vector<std::string> only_files;
  if (folder_kind_of(program, container) != hosts::FolderKind::kIssueOnly) {
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::canonical(container, ec);
    if (!ec) {
      only_files.push_back(canonical.string());
    }
    only_files.push_back(program.path().string());
  }
  return only_files;
}

Settings DesktopReader::settings_now() const {
  Settings s = run_.settings;
  s.window = window_.geometry();
  s.volume = window_.volume();
  s.mute = window_.muted();
  return s;
}

std::filesystem::path DesktopReader::issue_container() const {
  return reading_ != nullptr ? reading_->container : run_.found.container;
}

std::filesystem::path DesktopReader::issue_folder() const {
  return reading_ != nullptr ? reading_->folder : run_.start_folder;
}

}  // namespace desktop
