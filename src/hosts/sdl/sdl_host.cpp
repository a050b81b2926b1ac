#include "hosts/sdl/sdl_host.h"

#include <SDL.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "codepage/codepage.h"
#include "hosts/host_deadlines.h"
#include "hosts/pc_keys.h"
#include "hosts/sdl/event_wake.h"
#include "hosts/sdl/monotonic_clock.h"
#include "hosts/sdl/quit_signals.h"
#include "hosts/sdl/sdl_input.h"
#include "hosts/sdl/sdl_product.h"
#include "hosts/sdl/terminal.h"
#include "hosts/sdl/window_manager.h"
#include "hosts/text/text_renderer.h"
#include "hosts/text/text_screen.h"
#include "hosts/text/vga_text_font.h"
#include "hosts/text/word_wrap.h"
#include "os/program_file.h"
#include "os/program_runner.h"
#include "platform/dos/dos.h"
#include "platform/input_sink.h"
#include "platform/vga/vga.h"

namespace hosts {
namespace {

// The longest single sleep while a window is open: its events are pumped in between.
constexpr uint64_t kPumpIntervalUs = 10000;
// Without a window no event ends an idle pointer read's wait: it looks again this often for
// a signal and the host's own deadlines.
constexpr int kNoWindowWaitMs = 250;
// How long the last text screen stays in the window when nothing is pressed; with the cause
// of a fatal ending under the message, long enough to read it.
constexpr uint64_t kLingerUs = 3000000;
constexpr uint64_t kCauseShownUs = 30000000;
constexpr uint64_t kNoTrace = UINT64_MAX;

bool env_is_one(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && std::strcmp(value, "1") == 0;
}

uint64_t realtime_ns() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

// `utf8` for the text screen: broken where words end, one column short of the line so that
// a full line does not wrap into the next by itself, each line ended by CR LF.
std::string screen_lines(std::string_view utf8) {
  std::string lines;
  for (const char c : wrap_words(utf8, TextScreen::kColumns - 1)) {
    lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
  }
  return lines;
}

}  // namespace

struct SdlHost::State {
  State(const SdlHostOptions& o, SdlProduct* p)
      : options(o), product(p), text_in_window(o.text_in_window) {}

  SdlHostOptions options;
  SdlProduct* product;
  bool text_in_window;
  bool text_mode = true;  // the machine starts in mode 03h
  TextScreen text_screen;
  TextRenderer text_renderer{vga_text_font()};
  EventWake wake;  // before the signals, whose handler wakes through it
  QuitSignals signals;
  Terminal terminal;
  SdlWindow window{options.window};
  SdlAudio audio{options.audio};
  SdlInput input{window, audio, product};
  os::ProgramRunner programs;  // ends what programs left running when the host goes
  const uint64_t created_us = monotonic_us();
  // The machine's clock counts from here; it stands still while the host opens its window
  // past the end of a wait (open_owed_window).
  uint64_t start_us = created_us;
  bool quit_passed_on = false;
  // VX_TRACE_FIRST_FRAME=1: the first graphics frame shown reports its time on stderr.
  bool trace_first_frame = env_is_one("VX_TRACE_FIRST_FRAME");
  uint64_t trace_from_frame = kNoTrace;  // once the first graphics frame is kept: frames then
  uint64_t slept_us = 0;                 // paced waits so far, reported with the first frame
  uint32_t window_events_seen = 0;       // newest window event's time (+1) already redrawn for
  std::string hint;  // code page bytes of the host's line under text mode in the window
};

SdlHost::SdlHost(SdlHostOptions options, SdlProduct* product)
    : state_(std::make_unique<State>(options, product)) {}

SdlHost::~SdlHost() {
  state_->audio.stop();
  state_->audio.finish_closing();
  state_->wake.stop();  // before SDL's events go
  state_->window.close();
  state_->terminal.restore();
  if (SDL_WasInit(0) != 0) {
    SDL_Quit();
  }
}

SdlWindow& SdlHost::window() {
  return state_->window;
}

const SdlWindow& SdlHost::window() const {
  return state_->window;
}

SdlAudio& SdlHost::audio() {
  return state_->audio;
}

const SdlAudio& SdlHost::audio() const {
  return state_->audio;
}

bool SdlHost::open_window_now() {
  open_owed_window(now_us());
  return state_->window.is_open();
}

bool SdlHost::show_text_in_window() {
  state_->text_in_window = true;
  return open_text_window();
}

void SdlHost::let_go() {
  state_->input.let_go();
}

bool SdlHost::programs_fenced() const {
  return state_->programs.sandbox_available();
}

WindowGeometry SdlHost::window_geometry() const {
  return state_->window.is_open() ? state_->window.current_geometry() : state_->window.geometry();
}

uint64_t SdlHost::shown_frames() const {
  return state_->window.shown_frames();
}

bool SdlHost::window_open() const {
  return state_->window.is_open() || state_->window.owed();
}

uint64_t SdlHost::now_us() {
  return monotonic_us() - state_->start_us;
}

void SdlHost::sleep_until_us(uint64_t t_us) {
  open_owed_window(t_us);
  uint64_t now = now_us();
  if (now >= t_us) {
    return;  // the machine is behind: what it made waits for a wait it has time in
  }
  SdlWindow& window = state_->window;
  if (window.is_open()) {
    SDL_PumpEvents();  // keeps the window responsive; the events wait for the next poll
    note_window_events();
    // The frame made before this wait is prepared now and shown when it is due (a step of
    // a transition: when the wait ends), not after the preparing: its time does not
    // depend on what preparing cost.
    const uint64_t due = window.flush_due_us();
    if (due != UINT64_MAX && window.prepare()) {
      const uint64_t wait_end = state_->start_us + t_us;
      if (due > monotonic_us()) {
        sleep_until_monotonic_us(std::min(due, wait_end));
      }
      window.show_prepared();
      note_shown();
    }
  }
  for (;;) {
    now = now_us();
    if (now >= t_us) {
      return;
    }
    if (window.is_open()) {
      SDL_PumpEvents();
      note_window_events();
      if (window.flush_due_us() == 0) {
        window.flush();  // contents lost meanwhile
        note_shown();
        now = now_us();
        if (now >= t_us) {
          return;
        }
      }
    }
    const uint64_t until = std::min(t_us, now + kPumpIntervalUs);
    sleep_until_monotonic_us(state_->start_us + until);
    state_->slept_us += until - now;
  }
}

void SdlHost::note_shown() {
  if (state_->trace_from_frame == kNoTrace ||
      state_->window.shown_frames() <= state_->trace_from_frame) {
    return;
  }
  state_->trace_from_frame = kNoTrace;
  // From the host's creation (the start of main) and as a wall-clock time, so that a
  // script can measure from the moment it started the process.
  os::write_all(STDERR_FILENO, "vellaxo: first frame " +
                                   std::to_string(monotonic_us() - state_->created_us) +
                                   " us after start (" + std::to_string(state_->slept_us) +
                                   " us of it paced waits), at realtime " +
                                   std::to_string(realtime_ns()) + " ns\n");
}

HostDeadlines SdlHost::own_deadlines() {
  HostDeadlines d;
  if (const uint64_t retry = state_->audio.next_retry_us(); retry != UINT64_MAX) {
    d.audio_retry = retry > state_->start_us ? retry - state_->start_us : 0;
  }
  // A wait for events lasts no longer, so that a still page does not let the screen saver in.
  d.screen_saver = SdlWindow::screen_saver_due_us(now_us());
  return d;
}

int SdlHost::text_wait_ms(std::optional<uint64_t> until_us) {
  HostDeadlines d = own_deadlines();
  if (!state_->window.hidden()) {
    d.cursor_blink = next_cursor_blink_us(now_us());
  }
  if (until_us) {
    d.message_end = *until_us;
  }
  return event_wait(now_us(), d).timeout_ms;
}

bool SdlHost::open_text_window() {
  if (!state_->text_in_window) {
    return false;
  }
  if (!state_->window.is_open()) {
    std::string error;
    state_->window.set_mode_height(kTextFrameHeight);
    if (!state_->window.open(error)) {
      state_->text_in_window = false;  // text mode stays with the terminal
      return false;
    }
    state_->wake.start();
  }
  return true;
}

void SdlHost::show_text() {
  if (!state_->text_mode || !open_text_window()) {
    return;
  }
  const platform::Frame frame =
      state_->text_renderer.render(state_->text_screen, text_cursor_shown(now_us()), state_->hint);
  state_->window.set_mode_height(frame.height);
  state_->window.present(frame, false, 0, 0);
  state_->window.flush();
}

void SdlHost::note_window_events() {
  // Window events wait in the queue for the next poll (the input needs them too); contents
  // lost are drawn again now, once per new event, not at every look while they wait.
  SDL_Event pending[16];
  const int n = SDL_PeepEvents(pending, 16, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
  uint32_t newest = 0;
  for (int i = 0; i < n; ++i) {
    newest = std::max(newest, pending[i].window.timestamp + 1);
  }
  if (newest > state_->window_events_seen) {
    state_->window_events_seen = newest;
    state_->window.invalidate();
  }
}

void SdlHost::video_mode_changed(uint8_t mode) {
  const platform::VideoModeInfo* info = platform::find_video_mode(mode);
  if (!info) {
    return;
  }
  state_->text_mode = !info->graphics;
  if (!info->graphics) {
    state_->input.reset();
    if (state_->text_in_window && (state_->window.is_open() || state_->window.owed())) {
      state_->window.set_mode_height(kTextFrameHeight);
      show_text();
    } else {
      state_->window.close();
    }
    return;
  }
  state_->window.set_mode_height(info->height);
  if (state_->window.is_open()) {
    return;
  }
  if (state_->options.window_at_first_wait) {
    state_->window.owe();
    state_->input.reset();
    return;
  }
  open_graphics_window();
}

void SdlHost::open_graphics_window() {
  std::string error;
  if (!state_->window.open(error)) {
    state_->terminal.restore();
    os::write_all(STDERR_FILENO, "vellaxo: cannot open a window: " + error + "\n");
    throw platform::ProcessExit{1};
  }
  state_->wake.start();
  state_->input.reset();
}

void SdlHost::open_owed_window(uint64_t wait_end_us) {
  if (!state_->window.owed()) {
    return;
  }
  const uint64_t opening_us = now_us();
  open_graphics_window();
  // The frame made before this wait is shown at once, as it would have been had the window
  // been there: the first frame the machine made in this mode (the window's events from
  // its opening are seen first: they ask for no second drawing of it).
  SDL_PumpEvents();
  note_window_events();
  state_->window.flush();
  note_shown();
  // The machine's wait covers the opening; what the opening took past the wait's end is
  // not the machine's time: its clock stands still for it, so that the paced steps the
  // machine goes on with are each shown for their whole time, none skipped to catch up.
  // (Time the machine was behind before the wait stays its own.)
  const uint64_t now = now_us();
  const uint64_t from = std::max(wait_end_us, opening_us);
  if (now > from) {
    state_->start_us += now - from;
  }
}

void SdlHost::present(const platform::Frame& frame, bool pointer_visible, int pointer_x,
                      int pointer_y) {
  // Kept, and shown at the machine's next wait or look at its input. A picture in the
  // reader screen's mode is no text page: the reading views leave it alone.
  state_->window.set_text_page(state_->product != nullptr && state_->product->shows_text_page());
  state_->window.present(frame, pointer_visible, pointer_x, pointer_y,
                         frame.due_us != 0 ? state_->start_us + frame.due_us : 0);
  if (state_->trace_first_frame && (state_->window.is_open() || state_->window.owed())) {
    state_->trace_first_frame = false;
    state_->trace_from_frame = state_->window.shown_frames();  // text mode's frames before
  }
}

bool SdlHost::pass_on_quit_signal(platform::InputSink& input) {
  if (!QuitSignals::received() || state_->quit_passed_on) {
    return false;
  }
  state_->quit_passed_on = true;
  input.request_quit();
  return true;
}

void SdlHost::poll_input(platform::InputSink& input, bool idle) {
  if (pass_on_quit_signal(input)) {
    idle = false;
  }
  open_owed_window(now_us());
  state_->audio.retry_lost_device();
  if (input.next_tick_us() <= now_us()) {
    idle = false;  // the machine is owed its next look now: no wait for the user
  }
  if (state_->window.is_open()) {
    state_->window.flush();  // the screen as the machine left it, before any wait for input
    note_shown();
  }
  if (idle && state_->product != nullptr) {
    state_->product->idle();  // the user sees the screen already
  }
  // Only a read that may wait works out how long: the program's busy reads skip it.
  const int wait_ms = idle ? idle_wait(input) : 0;
  if (state_->window.is_open()) {
    state_->input.poll(input, idle, wait_ms);
    pass_on_quit_signal(input);  // a signal that ended the wait asks at this very read
    note_shown();
    if (state_->product != nullptr && !state_->text_mode) {
      state_->product->after_events(input);
    }
  } else {
    // Without a window nobody drains the queue: a lost audio device is looked for here.
    SDL_Event event;
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0) {
      SDL_PumpEvents();
      while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_AUDIODEVICEREMOVED,
                            SDL_AUDIODEVICEREMOVED) == 1) {
        if (event.adevice.iscapture == 0) {
          state_->audio.device_removed(event.adevice.which);
        }
      }
    }
    if (idle) {
      const int ms = wait_ms < 0 ? kNoWindowWaitMs : std::min(wait_ms, kNoWindowWaitMs);
      sleep_until_us(now_us() + static_cast<uint64_t>(ms) * 1000u);
    }
  }
}

int SdlHost::idle_wait(const platform::InputSink& input) {
  // Until an event comes (or a signal, or the sound server going away: event_wake.h), or the
  // first deadline of what is pending: the machine's next tick, the window's showing of a
  // frame it holds back (none while hidden), the host's own timers. A still page with
  // nothing pending does not wake the reader at all.
  HostDeadlines d = own_deadlines();
  d.machine_tick = input.next_tick_us();
  if (const uint64_t due = state_->window.flush_due_us(); due != UINT64_MAX) {
    d.frame_due = due > state_->start_us ? due - state_->start_us : 0;
  }
  if (state_->product != nullptr) {
    d.title_note = state_->product->next_deadline_us();
  }
  return event_wait(now_us(), d).timeout_ms;
}

void SdlHost::text_write(std::string_view utf8) {
  state_->terminal.write(utf8);
  if (state_->text_in_window) {
    state_->text_screen.write_utf8(utf8);
    show_text();
  }
}

void SdlHost::text_clear(bool home) {
  state_->terminal.clear(home);
  if (state_->text_in_window) {
    state_->text_screen.clear(home);
    show_text();
  }
}

int SdlHost::text_read_key() {
  if (!open_text_window()) {
    return state_->terminal.read_key();
  }
  for (;;) {
    if (QuitSignals::received()) {
      return -1;
    }
    show_text();
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, text_wait_ms(std::nullopt)) == 0) {
      continue;
    }
    if (const std::optional<int> key = text_window_key(event)) {
      return *key;
    }
  }
}

std::optional<int> SdlHost::text_window_key(const SDL_Event& event, bool* taken) {
  switch (event.type) {
    case SDL_QUIT:
      return -1;  // closing the window ends the input, as Ctrl+D does at a terminal
    case SDL_WINDOWEVENT:
      state_->window.invalidate();
      return std::nullopt;
    case SDL_SYSWMEVENT:
      if (const auto covered = fully_covered(event)) {
        state_->window.set_covered(*covered);
      }
      return std::nullopt;
    case SDL_TEXTINPUT: {
      // The characters typed, as the keyboard's layout makes them: a French keyboard's
      // digits come with Shift, and its unshifted & is no 1.
      const unsigned char c = static_cast<unsigned char>(event.text.text[0]);
      if (c >= 0x20 && c < 0x7F && event.text.text[1] == '\0') {
        return c;
      }
      return std::nullopt;
    }
    case SDL_KEYDOWN: {
      // The product's own keys (fullscreen, the sound's) work here too.
      if (state_->product != nullptr && state_->product->key_down(event.key, nullptr, nullptr) ==
                                            SdlProduct::KeyMeaning::kTaken) {
        if (taken != nullptr) {
          *taken = true;
        }
        return std::nullopt;
      }
      const SDL_Scancode scan = event.key.keysym.scancode;
      const uint16_t mod = event.key.keysym.mod;
      if ((mod & KMOD_CTRL) && (scan == SDL_SCANCODE_C || scan == SDL_SCANCODE_D)) {
        return -1;  // as at a terminal
      }
      // Keys that type no character of their own (Enter, Esc, Backspace, Tab) come as
      // keys; every other character comes as text.
      const KeyModifiers modifiers{(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0,
                                   (mod & KMOD_ALT) != 0, (mod & KMOD_CAPS) != 0,
                                   (mod & KMOD_NUM) != 0};
      if (const auto key = pc_key_for_usage(static_cast<int>(scan), modifiers);
          key && key->character != 0 && key->character < 0x20) {
        return key->character;
      }
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

void SdlHost::wait_for_any_key(std::optional<uint64_t> until_us) {
  while ((!until_us || now_us() < *until_us) && !QuitSignals::received() &&
         state_->window.is_open()) {
    show_text();
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, text_wait_ms(until_us)) == 0) {
      continue;
    }
    if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_QUIT) {
      return;
    }
    // Any key ends it, but not Shift, Ctrl or Alt alone, nor the product's own keys (which
    // text_window_key has carried out).
    bool own_key = false;
    if (text_window_key(event, &own_key) || event.type == SDL_TEXTINPUT ||
        (event.type == SDL_KEYDOWN && event.key.repeat == 0 && !own_key &&
         pc_key_for_usage(static_cast<int>(event.key.keysym.scancode), {}))) {
      return;
    }
  }
}

void SdlHost::show_message(std::string_view utf8) {
  state_->text_in_window = true;
  state_->text_screen.clear(true);
  state_->text_screen.write_utf8(screen_lines(utf8));
  show_text();
  wait_for_any_key(std::nullopt);
}

void SdlHost::linger(std::string_view cause, bool goodbye) {
  state_->terminal.end_line();
  if (!state_->text_in_window || !state_->text_mode || !state_->window.is_open()) {
    return;
  }
  // SDL's dummy video shows nobody anything: the cause is not waited for there.
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool seen = driver == nullptr || std::string_view(driver) != "dummy";
  if (!cause.empty() && seen) {
    // Under the message; never on standard output.
    state_->text_screen.write_utf8(
        "\r\n\r\n" + screen_lines(std::string(cause) + "\nAny key or a click ends the reader."));
    wait_for_any_key(now_us() + kCauseShownUs);
  } else if (goodbye) {
    wait_for_any_key(now_us() + kLingerUs);
  }
  state_->window.close();
}

void SdlHost::error_write(std::string_view utf8) {
  os::write_all(STDERR_FILENO, utf8);
}

void SdlHost::show_hint(const HintLine& line) {
  const std::string_view text = state_->options.hints_in_hungarian ? line.hungarian : line.english;
  if (state_->text_in_window) {
    state_->hint = codepage::displayable_bytes(text);
    show_text();
    return;
  }
  // On the terminal, a line of its own, also when the cursor stands behind an answer.
  if (!text.empty() && ::isatty(STDERR_FILENO)) {
    os::write_all(STDERR_FILENO,
                  std::string(state_->terminal.line_open() ? "\n" : "") + std::string(text) + "\n");
  }
}

bool SdlHost::confirm_program(const os::ProgramFile& program, std::string_view dos_path) {
  open_owed_window(now_us());
  return state_->product == nullptr ||
         state_->product->confirm_program(program, dos_path, programs_fenced());
}

int SdlHost::run_program(const os::ProgramFile& program) {
  open_owed_window(now_us());
  // Closing the window, Ctrl+C and SIGTERM end the program and then the reader: the close
  // is put back into the queue for the next poll, the signal is seen there anyway.
  bool closed = false;
  const bool fenced = programs_fenced();
  const std::vector<std::string> only_files = state_->product != nullptr
                                                  ? state_->product->fence_files(program)
                                                  : std::vector<std::string>();
  const int status = state_->programs.run(
      program, fenced,
      [&] {
        if (state_->window.is_open()) {
          SDL_PumpEvents();
          SDL_Event event;
          closed = closed || SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) > 0;
        }
        return closed || QuitSignals::received();
      },
      only_files);
  if (closed) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  }
  return status;
}

bool SdlHost::start_audio(uint32_t rate_hz, std::function<void(uint8_t*, size_t)> pull) {
  return state_->audio.start(rate_hz, std::move(pull));
}

void SdlHost::stop_audio() {
  state_->audio.stop();
}

}  // namespace hosts
