#pragma once
// The host: what the emulated machine needs from the computer it runs on. The machine's
// services (platform/dos, platform/vga, mouse, keyboard, timer) are emulated once, in
// platform/; a backend implements this interface to give them a clock, a window, input,
// a terminal, sound and program launch. Three backends implement it, each in its folder of
// src/hosts/: headless/ (virtual clock, scripted input, used by tests and the tools), sdl/
// (the desktop window, under the desktop product) and web/ (the browser page).
//
// All calls come from the machine's main flow unless a comment says otherwise.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

namespace os {
class ProgramFile;
}

namespace platform {

class InputSink;

// A rectangle of a frame's pixels.
struct FrameRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

// One displayed frame, already converted to 8-bit RGB: width x height pixels, row-major,
// 0xRRGGBB in the low 24 bits. `width` and `height` are the video mode's own resolution.
struct Frame {
  int width = 0;
  int height = 0;
  const uint32_t* pixels = nullptr;
  // The frames of one source (the machine's screen) are numbered from 1 (0: not numbered);
  // a numbered frame says where it can differ from the one numbered one less: every pixel
  // outside `changed` is as it was there. A host may use it to look at less of the frame.
  uint64_t serial = 0;
  FrameRect changed{};
  // When the host is to show it, on the host's clock (now_us); 0: at once. A frame made
  // before a short wait of the machine that is one step of a run of them (a transition's
  // column, a fade's colours) is due when that wait ends: the host may prepare it while the
  // machine waits and show it then, so that each step, the last one included, keeps its
  // time whatever preparing it costs. A host that shows at once may ignore it.
  uint64_t due_us = 0;
};

class Host {
 public:
  virtual ~Host() = default;

  // --- Clock -------------------------------------------------------------------------
  // Microseconds since the host started. Monotonic. The headless host's clock moves only
  // when the machine sleeps or polls.
  virtual uint64_t now_us() = 0;
  // Returns when now_us() >= t_us. The real host sleeps (waking early only to keep the
  // window responsive); the headless host sets its clock to t_us.
  virtual void sleep_until_us(uint64_t t_us) = 0;

  // --- Display -----------------------------------------------------------------------
  // The video mode changed. A graphics mode opens the window (once); mode 03h closes it.
  virtual void video_mode_changed(uint8_t mode) = 0;
  // Shows one frame of the emulated screen; `pointer_visible`, `pointer_x`, `pointer_y`
  // tell where the mouse driver's pointer stands, in mouse coordinates (640 wide).
  virtual void present(const Frame& frame, bool pointer_visible, int pointer_x, int pointer_y) = 0;
  // Asked at each frame boundary at which the screen has changed: false lets the machine
  // skip showing that frame (an explicit Machine::present always shows). Every frame is
  // wanted by default.
  virtual bool wants_frame() { return true; }
  // True: the machine offers a frame at every wait and pointer read at which the screen
  // changed (every step of a transition, each due at its wait's end), not only at the first
  // such moment of each frame of the video mode. For a host whose showing of a step costs
  // only what changed (the desktop window); `wants_frame` is then not asked.
  virtual bool shows_each_step() const { return false; }

  // --- Input -------------------------------------------------------------------------
  // Called each time the machine reads the pointer (INT 33h function 3). The host feeds
  // pending host events into `input` (input_sink.h), which is all of the machine it gets.
  // `idle` is true when nothing new came in since the previous read began (the read after
  // one that brought input is never idle: the program may act on it there); the real host may then
  // wait for an event instead of returning at once, never past `input.next_tick_us()`.
  virtual void poll_input(InputSink& input, bool idle) = 0;

  // --- Text console (DOS text mode is the terminal) ------------------------------------
  // Writes UTF-8 text to standard output.
  virtual void text_write(std::string_view utf8) = 0;
  // Clears the text screen; `home` also moves the cursor to the top-left corner. Only a
  // terminal gets control sequences; piped output gets nothing.
  virtual void text_clear(bool home) = 0;
  // Waits for one key from the terminal and returns its character code (0..255), or -1
  // when the input has ended and no key can come.
  virtual int text_read_key() = 0;
  // Writes UTF-8 text to standard error: the reader's own word to the user about an ending
  // that the DOS screen has no message for (the first-run setup's input ending early).
  virtual void error_write(std::string_view utf8) = 0;

  // A line in the user's own language beside a dialog that the issue words in its own (the
  // first-run setup's questions, in Hungarian): saying which keys answer it. The host shows
  // the line of the language its user reads, beside the text screen where text mode is in
  // a window and on standard error where it is the terminal. Empty lines take it away.
  struct HintLine {
    std::string_view hungarian;  // UTF-8
    std::string_view english;
  };
  virtual void show_hint(const HintLine& /*line*/) {}

  // --- Programs ------------------------------------------------------------------------
  // False on a host that cannot start programs (the browser): a program link then only
  // shows its path, through `show_program_path`, and fails as a missing program does.
  virtual bool can_run_programs() const { return true; }
  // Shows a program link's path (code page bytes, as written in the article) for a moment.
  virtual void show_program_path(std::string_view /*dos_path*/) {}
  // Whether the program of a program link may run: the host asks its user (over the screen
  // as it stands) or answers from its settings. `program` is the file, opened and checked
  // (os/program_file.h); `dos_path` the link's path as the article writes it (code
  // page bytes). Asked once per launch, before run_program.
  virtual bool confirm_program(const os::ProgramFile& program, std::string_view dos_path) = 0;
  // Runs the program from its open file, with no arguments and the host's environment,
  // without a shell, in the folder (os/program_runner.h), and waits for it.
  // Returns its exit status, or -1 when it could not be started.
  virtual int run_program(const os::ProgramFile& program) = 0;

  // --- Sound ---------------------------------------------------------------------------
  // Starts the host's audio output at `rate_hz`, unsigned 8-bit mono. From then on the host
  // calls `pull` on its own audio thread to fill buffers. Returns false when there is no
  // audio device (the machine then plays nothing). `stop_audio` returns once `pull` will
  // not be called again.
  virtual bool start_audio(uint32_t rate_hz, std::function<void(uint8_t*, size_t)> pull) = 0;
  virtual void stop_audio() = 0;
};

}  // namespace platform
