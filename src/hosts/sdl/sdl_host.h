#pragma once
// The desktop backend: an SDL2 window for the emulated screen, the host mouse and keyboard as
// the pointer, the button and the keys, SDL audio (or libpulse) for the sound, and the
// terminal for DOS text mode (standard output, keys from standard input). Everything runs on
// the main thread except the audio callback.
//  - Display: the window (sdl_window.h) opens at a graphics mode and closes in text mode;
//    with `window_at_first_wait` it opens at the machine's first wait or pointer read after
//    the mode set, not at the set: the wait (the paced frame after the first colours a
//    picture loads) covers the opening, and the machine's first frame is shown as soon as the
//    window is there. Each step of a transition is prepared while the machine waits and shown
//    when it is due. Without a display the first graphics mode ends the process: "vellaxo:
//    cannot open a window: <reason>" on standard error and ProcessExit{1}.
//  - Input: the window's events at each pointer read (sdl_input.h); an idle read sleeps until
//    an event, a signal or the first deadline of what is pending (hosts::HostDeadlines).
//  - Text mode: the terminal (terminal.h); with `text_in_window` it is drawn in the window as
//    well (hosts/text), what is printed still goes to standard output byte for byte, keys come
//    from the window and the window stays open across the return to text mode. Should no
//    window open, text mode falls back to the terminal.
//  - Sound: sdl_audio.h; a lost device is replaced.
//  - Programs of program links run fenced where bubblewrap can make its sandbox
//    (os/program_runner.h); what they leave running is ended with the host.
//  - Signals: SIGINT and SIGTERM (also SIGHUP, SIGQUIT, SIGPIPE), while the host lives, ask
//    the reader to end: in graphics mode the next pointer read requests the quit (the reader
//    ends like its quit button); a terminal key wait returns -1 (end of input) with the
//    terminal restored. A second signal ends the process at once. While a program of a
//    program link runs, such a signal or the window's closing ends the program and all it
//    started (SIGTERM, SIGKILL 2 s later) and then the reader.
//
// What a key, a pointer read or a program link means beyond the machine is asked of the
// product above (sdl_product.h); the product draws its own screens over the window between
// pointer reads, through window() and the calls under "For the product".

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "hosts/sdl/sdl_audio.h"
#include "hosts/sdl/sdl_window.h"
#include "hosts/window_geometry.h"
#include "platform/host.h"

union SDL_Event;

namespace hosts {

struct HostDeadlines;
class SdlProduct;

struct SdlHostOptions {
  bool text_in_window = false;
  WindowSetup window;
  AudioSetup audio;
  // The window of a graphics mode opens at the machine's first wait or pointer read after
  // the mode set (see above). Off: it opens at the mode set, for a caller that looks at the
  // window right after.
  bool window_at_first_wait = false;
  // The line beside a dialog the issue words in its own language (Host::show_hint) is shown
  // in Hungarian, else in English.
  bool hints_in_hungarian = false;
};

class SdlHost : public platform::Host {
 public:
  // `product`, when given, is asked what keys and program links mean (sdl_product.h).
  explicit SdlHost(SdlHostOptions options = {}, SdlProduct* product = nullptr);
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

  // --- For the product ---------------------------------------------------------------
  // The window and the sound, for the product's own screens and keys.
  SdlWindow& window();
  const SdlWindow& window() const;
  SdlAudio& audio();
  const SdlAudio& audio() const;
  // Opens the window owed since the last graphics mode set now, for a screen of the
  // product's over it; whether a window is open.
  bool open_window_now();
  // Text mode is shown in the window from now on, and the window opens for it; whether it
  // is open (no window: text mode stays with the terminal).
  bool show_text_in_window();
  // The window's events went to a screen of the product's for a while: the next pointer
  // read lets go of the buttons and the Shift keys, whose releases the machine did not see.
  void let_go();
  // Whether programs run in the sandbox.
  bool programs_fenced() const;
  // The window's size, place and fullscreen as they stand now, for keeping till the next
  // run.
  WindowGeometry window_geometry() const;
  // For a start with nothing to read and no terminal to say it on: shows `utf8` (lines
  // ended by \n) on the text screen in the window until a key, a click or the window's
  // closing. Nothing when no window opens.
  void show_message(std::string_view utf8);
  // At the end of a run: a line the terminal was left in is ended (Terminal::end_line); text
  // mode shown in the window stays there until a key, a click, closing the window, or three
  // seconds; with `goodbye` false the window closes at once. A `cause` (why the run ended,
  // shell/ending_cause.h) is shown under the message, on the window's text screen
  // only, and stays until a key, a click or closing the window (at most 30 s; not at all on
  // SDL's dummy video).
  void linger(std::string_view cause, bool goodbye);

  // Frames drawn in the window so far (for the pacing benchmark).
  uint64_t shown_frames() const;
  // Whether the window is open (a graphics mode is set, or text mode is in the window); with
  // `window_at_first_wait`, also while it is to open at the machine's next wait.
  bool window_open() const;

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
  HostDeadlines own_deadlines();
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
  // end of input, nothing for other events and for the product's own keys (`taken`).
  std::optional<int> text_window_key(const SDL_Event& event, bool* taken = nullptr);
  // Shows the text screen in the window until a key, a click, the window's closing, a quit
  // signal or `until_us`.
  void wait_for_any_key(std::optional<uint64_t> until_us);

  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace hosts
