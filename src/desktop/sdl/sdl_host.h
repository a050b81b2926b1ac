#pragma once
// The real host: an SDL2 window for the emulated screen, the host mouse and keyboard as the
// pointer, the button and the arrow keys, SDL audio for the sound, and the terminal for
// DOS text mode (standard output, keys from standard input). Everything runs on the main
// thread except the audio callback.
//
// SIGINT and SIGTERM (also SIGHUP, SIGQUIT, SIGPIPE), while the host lives, ask the reader
// to end: in graphics mode the next pointer read requests the quit (the reader ends like its
// quit button); a terminal key wait returns -1 (end of input) with the terminal restored. A
// second signal ends the process at once. While a program of a program link runs, such a
// signal or the window's closing ends the program and all it started (SIGTERM, SIGKILL 2 s
// later) and then the reader.
//
// Programs of program links run only with the user's word (desktop/program_consent.h): by
// the `programs` setting, an answer remembered for the issue, or the question asked in the
// window over the page (sdl_consent.h). They run fenced where bubblewrap can make its
// sandbox (os/program_runner.h); what they leave running is ended with the host.
//
// The issue shelf (shelf/issue_shelf.h, sdl_shelf.h) fills the window's text screen when the
// reader starts with no issue and nobody could read why, and on the shelf key over any page;
// an issue chosen over a page ends the one read as its quit button does, and the next is
// read on the same window (take_chosen_issue). After the intro, the offer to go back to the
// page last read is a box over the contents (offer_return).
//
// Without a display, the first graphics mode ends the process: "vellaxo: cannot open a
// window: <reason>" on standard error and ProcessExit{1} (with `window_at_first_wait`, at
// the machine's first wait after the mode set, where the window opens).
//
// With `text_in_window`, text mode is drawn in the window as well (text_screen.h): what is
// printed still goes to standard output byte for byte, but keys come from the window, and
// the window stays open across the return to text mode. Should no window open, text mode
// falls back to the terminal.

#include <functional>
#include <memory>
#include <optional>

#include "desktop/command_line.h"
#include "desktop/sdl/sdl_shelf.h"
#include "desktop/settings_schema.h"
#include "platform/host.h"
#include "platform/shown_text.h"

union SDL_Event;

namespace hosts {
struct HostDeadlines;
}

namespace desktop {

struct SdlHostOptions {
  bool text_in_window = false;
  Settings settings;  // window, scale, sound and programs
  // The issue's container (part of the key of an answer kept for the issue), and the file
  // that keeps such answers; none: answers hold for this run only.
  std::filesystem::path container;
  std::optional<std::filesystem::path> program_answers;
  // The text the reader shows, for the reading aids (reading_aids.h); none: no aids.
  platform::ShownText* shown_text = nullptr;
  // The settings file, named when a program is refused by `programs = never`.
  std::optional<std::filesystem::path> settings_file;
  // The issue shelf's list (shelf/reading_history.h; none: an empty shelf), where its
  // relative paths start, and the check of a path chosen on it, that of the command line.
  std::optional<std::filesystem::path> reading_history;
  std::filesystem::path start_folder;
  std::string container_name;  // the file name an issue's folder holds its container under
  IssueCheck check_issue = [](const std::filesystem::path&) { return std::nullopt; };
  // The window of a graphics mode opens at the machine's first wait or pointer read after
  // the mode set, not at the mode set: the wait (the paced frame after the first colours a
  // picture loads) covers the opening, and the machine's first frame is shown as soon as
  // the window is there. Off: it opens at the mode set, for a caller that looks at the
  // window right after.
  bool window_at_first_wait = false;
};

// Whether standard input is a terminal, a pipe, a socket or a file: the text mode of the
// terminal can then be used. Not so for no input at all, /dev/null or another device (a
// desktop launch).
bool standard_input_can_answer();

class SdlHost : public platform::Host {
 public:
  explicit SdlHost(SdlHostOptions options = {});
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  uint64_t now_us() override;
  void sleep_until_us(uint64_t t_us) override;
  void video_mode_changed(uint8_t mode) override;
  void present(const platform::Frame& frame, bool pointer_visible, int pointer_x,
               int pointer_y) override;
  // Each step of a transition, prepared while the machine waits and shown when it is due.
  bool shows_each_step() const override { return true; }
  void poll_input(platform::InputSink& input, bool idle) override;
  void text_write(std::string_view utf8) override;
  void text_clear(bool home) override;
  int text_read_key() override;
  void error_write(std::string_view utf8) override;
  void show_hint(const HintLine& line) override;
  bool confirm_program(const os::ProgramFile& program, std::string_view dos_path) override;
  int run_program(const os::ProgramFile& program) override;
  bool start_audio(uint32_t rate_hz, std::function<void(uint8_t*, size_t)> pull) override;
  void stop_audio() override;

  // The settings as they stand now (the window's size, place and fullscreen, the volume),
  // for keeping them till the next run.
  Settings settings() const;

  // Runs `task` each time the reader waits for the user (an idle pointer read), once the
  // screen is shown: for work that must not hold back what the user sees (writing the
  // place read). Nothing: no task.
  void set_idle_task(std::function<void()> task);

  // Frames drawn in the window so far (for the pacing benchmark).
  uint64_t shown_frames() const;

  // Whether the window is open (a graphics mode is set, or text mode is in the window); with
  // `window_at_first_wait`, also while it is to open at the machine's next wait.
  bool window_open() const;
  // For a start with nothing to read (no issue found) and no terminal to say it on: shows
  // `utf8` (lines ended by \n, already written to standard error) on the text screen in
  // the window until a key, a click or the window's closing. Nothing when no window opens.
  void show_message(std::string_view utf8);
  // The issue shelf (sdl_shelf.h) in the window, `message` (UTF-8) under its line, until a
  // path that passes the check is chosen (returned) or the shelf or the window is closed
  // (nothing). Nothing as well when no window opens.
  std::optional<std::filesystem::path> choose_issue(std::string_view message);
  // A path chosen on the shelf, opened with the shelf key over a page: the reader was then
  // asked to end as its quit button ends it, and the window stays for the next issue.
  // Given once.
  std::optional<std::filesystem::path> take_chosen_issue();
  // Another issue is read from now on: its container keys the program answers.
  void enter_issue(const std::filesystem::path& container);
  // The offer to go back to the page last read, a box over the screen (sdl_shelf.h): true
  // when accepted.
  bool offer_return(const std::vector<std::string>& lines);
  // Why the run ended (the line said on standard error, shell/ending_cause.h), for the
  // window: a user with no terminal reads it there (linger). Forgotten when another issue is
  // entered.
  void tell_cause(std::string_view line);
  // At the end of a run: a line the terminal was left in is ended (Terminal::end_line);
  // text mode shown in the window stays there until a key, a click, closing the window,
  // or three seconds; with `goodbye = false` the window closes at once. A cause told is
  // shown under the issue's message, on the window's text screen only, and stays until a
  // key, a click or closing the window (at most 30 s; not at all on SDL's dummy video).
  void linger();

 private:
  // Opens the window for text mode when text mode is shown there; false when it is not.
  bool open_text_window();
  // Opens the window of a graphics mode; without one, says so and ends (ProcessExit 1).
  void open_graphics_window();
  // Opens the window owed since the last graphics mode set (window_at_first_wait), during
  // a wait of the machine's that ends at `wait_end_us`.
  void open_owed_window(uint64_t wait_end_us);
  // Redraws the window when new window events wait in the queue.
  void note_window_events();
  // Draws the text screen into the window when text mode is shown there.
  void show_text();
  // The deadlines of the host's own that every wait for events keeps: a lost audio
  // device's next try, the X screen saver kept off.
  hosts::HostDeadlines own_deadlines();
  // How long text mode in the window waits for an event (SDL_WaitEventTimeout's timeout):
  // until the cursor blinks (not while the window is hidden), `until_us` or an own deadline.
  int text_wait_ms(std::optional<uint64_t> until_us);
  // How long an idle pointer read waits for an event (SDL_WaitEventTimeout's timeout, -1:
  // until one comes).
  int idle_wait(const platform::InputSink& input);
  // A quit signal not yet handed on asks the machine to end: true then.
  bool pass_on_quit_signal(platform::InputSink& input);
  // Reports the first graphics frame shown (VX_TRACE_FIRST_FRAME=1) once it is.
  void note_shown();
  // A window event during a key wait of text mode: the character code of a key, -1 for the
  // end of input, nothing for other events.
  std::optional<int> text_window_key(const SDL_Event& event);
  // Shows the text screen in the window until a key, a click, the window's closing, a quit
  // signal or `until_us`.
  void wait_for_any_key(std::optional<uint64_t> until_us);
  // Whether a key pressed is one of the host's own (Alt+Enter, key_bindings.h).
  bool is_host_key(const SDL_Event& key_down) const;
  // The shelf over the page, asked for by its key during a pointer read.
  void shelf_over_page(platform::InputSink& input);

  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace desktop
