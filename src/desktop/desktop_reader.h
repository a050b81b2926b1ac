#pragma once
// The desktop reader as one model: everything a run of `vellaxo` is beyond the machine it
// reads an issue on. It holds the settings value (settings.h) and owns what the settings
// shape: the key bindings (key_bindings.h, from the table of actions), the reading aids
// (reading_aids.h) over the text the screen shows, the question before a program runs
// (program_consent.h), the issue shelf and the file of issues read (shelf/), the loop over
// issues and the line a failed run ends with (ending_report.h).
//
// It knows neither SDL nor any window system: it reaches the machine's host through
// platform::Host, its window through DesktopWindow (desktop_window.h), and is told what
// happens there (a key, a pointer read, a program link) by whoever runs it, in its own terms
// (KeyPress, the machine's input sink). desktop/sdl/sdl_desktop.h puts it on the SDL backend.
//
// A run: start_run finds the issue the command line names and reads the settings, saying on
// standard error what is wrong with either; read_issues then reads that issue (or, with
// nothing to read and nobody who could read why, the one chosen on the shelf in the window),
// one issue after another on the same window as long as the shelf over a page names the next,
// and keeps the settings at the end. --setup asks the first issue's questions again.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/command_line.h"
#include "desktop/desktop_window.h"
#include "desktop/issue_finder.h"
#include "desktop/key_bindings.h"
#include "desktop/program_consent.h"
#include "desktop/reading_aids.h"
#include "desktop/settings.h"
#include "desktop/settings_place.h"
#include "desktop/settings_schema.h"
#include "platform/host.h"
#include "shell/reader.h"
#include "shell/shown_pages.h"

namespace os {
class ProgramFile;
}
namespace platform {
class InputSink;
}

namespace desktop {

class ReadingPlaces;

// What a run starts from, once its command line is read.
struct DesktopRun {
  CommandLine command_line;
  SettingsPlace place;
  SettingsFile loaded;  // the settings file as it was read
  // The settings of this run: the file's, with the command line's --set, --fullscreen and
  // --scale.
  Settings settings;
  FoundIssue found;                    // the issue the command line names, or why there is none
  std::filesystem::path start_folder;  // where relative paths on the shelf start
  // Text mode is shown in the window (--text-window, or no input that could answer the
  // first-run questions: a desktop launch).
  bool text_in_window = false;
};

// The issue found and the settings read, each problem said on standard error; nothing when
// the run ends here (with the status to end with in `status`).
std::optional<DesktopRun> start_run(const CommandLine& command_line, const SettingsPlace& place,
                                    int& status);

class DesktopReader {
 public:
  // `names`: the backend's names of keys, for the bindings of [keys].
  DesktopReader(DesktopRun run, platform::Host& host, DesktopWindow& window, const KeyNames& names);
  ~DesktopReader();
  DesktopReader(const DesktopReader&) = delete;
  DesktopReader& operator=(const DesktopReader&) = delete;

  // The issues read one after another; the status the reader ends with.
  int read_issues();

  // --- What happens in the window, as whoever runs the model tells it ----------------------
  // What a key pressed does: the model carries out what it takes, and says what the window's
  // input does with the rest.
  enum class KeyUse {
    kMachine,     // the machine's (the button, for a Shift)
    kTaken,       // done here; the machine does not see it
    kTapButton,   // a press of the button as a click's, let go once seen
    kFollowLink,  // a press of the button where the focus put the pointer
    kHoldShift,   // a Shift that may be the modifier of a key taken here
  };
  // `input`: the machine's, over a graphics screen; none over text mode in the window, where
  // only the window's and the sound's own keys count.
  KeyUse key_down(const KeyPress& key, platform::InputSink* input);
  // Whether the key waits for the next pointer read (Enter right after the focus moved).
  bool key_waits(const KeyPress& key) const;
  // The mouse moved or was pressed.
  void pointer_used();
  // At each pointer read over the machine's screen, before the window's events.
  void pointer_read(platform::InputSink& input);
  // After them: the shelf asked for by its key comes over the page.
  void after_events(platform::InputSink& input);
  // At each pointer read that may wait for the user, once the screen is shown.
  void idle();
  // When the model next needs a pointer read of its own; UINT64_MAX for never.
  uint64_t next_deadline_us() const;
  // Whether the screen shows a page of text rather than a picture.
  bool shows_text_page() const;
  // Whether the program of a program link may run: the setting, an answer kept for the issue,
  // or the question in the window.
  bool confirm_program(const os::ProgramFile& program, std::string_view dos_path, bool fenced);
  // The only files the sandbox shows the program besides the folder's own, when the issue's
  // folder holds more than the issue (the container and the program); none otherwise.
  std::vector<std::string> fence_files(const os::ProgramFile& program) const;

  // What each key does (the screens over the window ask it for their fullscreen keys).
  const KeyBindings& keys() const { return keys_; }
  // The settings as they stand now (the window's size, place and fullscreen, the volume),
  // for keeping them till the next run.
  Settings settings_now() const;

 private:
  // The issue being read, while it is.
  struct Reading {
    std::filesystem::path folder;
    std::filesystem::path container;
    ReadingPlaces& places;
    shell::Reader& reader;
  };
  // Reads the issue `found` until it ends; the status of its ending. With `setup`, the
  // first-run questions are asked again.
  int read_issue(const FoundIssue& found, bool setup);
  // Carries out one of the window's or the sound's own actions at a key's first press; false
  // for any other action.
  bool window_action(Action action, bool repeat);
  // The shelf in the window, with `message` under its line.
  ShelfOutcome run_shelf(std::string message);
  // Writes the settings of this run that the file is to keep.
  void keep_settings() const;
  // The container of the issue read, else of the one the command line found.
  std::filesystem::path issue_container() const;
  // The folder of the issue read, else the one the reader started in.
  std::filesystem::path issue_folder() const;

  DesktopRun run_;
  platform::Host& host_;
  DesktopWindow& window_;
  KeyBindings keys_;
  shell::ShownPages shown_;
  ReadingAids aids_;
  ProgramConsent consent_;
  std::optional<std::filesystem::path> history_file_;
  Reading* reading_ = nullptr;
  bool shelf_asked_ = false;
  std::optional<std::filesystem::path> chosen_issue_;  // on the shelf over a page
  std::string cause_;  // why the last issue's run failed (ending_report.h), for the window
};

}  // namespace desktop
