#include "desktop/sdl/sdl_host.h"

#include <SDL.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "codepage/codepage.h"
#include "desktop/program_consent.h"
#include "desktop/sdl/reading_aids.h"
#include "desktop/sdl/sdl_consent.h"
#include "desktop/sdl/sdl_input.h"
#include "desktop/user_language.h"
#include "hosts/host_deadlines.h"
#include "hosts/pc_keys.h"
#include "hosts/sdl/event_wake.h"
#include "hosts/sdl/monotonic_clock.h"
#include "hosts/sdl/quit_signals.h"
#include "hosts/sdl/sdl_audio.h"
#include "hosts/sdl/sdl_window.h"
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

namespace desktop {
namespace {

// The longest single sleep while a window is open: its events are pumped in between.
constexpr uint64_t kPumpIntervalUs = 10000;
// Without a window no event ends an idle pointer read's wait: it looks again this often for
// a signal and the host's own deadlines.
constexpr int kNoWindowWaitMs = 250;
// How long the last text screen stays in the window when nothing is pressed; with the cause
// of a fatal ending under the issue's message, long enough to read it.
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

// The reader's own keys from the settings' [keys]; what is left out of them is said once,
// as the host starts.
KeyBindings key_bindings(const Settings& settings) {
  std::vector<std::string> warnings;
  KeyBindings keys(settings.keys, &warnings);
  for (const std::string& warning : warnings) {
    os::write_all(STDERR_FILENO,
                  "vellaxo: settings: " + codepage::without_controls(warning) + "\n");
  }
  return keys;
}

// `utf8` for the text screen: broken where words end, one column short of the line so that
// a full line does not wrap into the next by itself, each line ended by CR LF.
std::string screen_lines(std::string_view utf8) {
  std::string lines;
  for (const char c : hosts::wrap_words(utf8, hosts::TextScreen::kColumns - 1)) {
    lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
  }
  return lines;
}

// What the issue's folder holds, as the question says and the fence shows it.
hosts::FolderKind folder_kind_of(const os::ProgramFile& program,
                                 const std::filesystem::path& container) {
  const char* home = std::getenv("HOME");
  return classify_issue_folder(
      program.folder(), container,
      home != nullptr ? std::filesystem::path(home) : std::filesystem::path());
}

}  // namespace

bool standard_input_can_answer() {
  struct stat st {};
  if (::fstat(STDIN_FILENO, &st) != 0) {
    return false;
  }
  return ::isatty(STDIN_FILENO) || S_ISFIFO(st.st_mode) || S_ISREG(st.st_mode) ||
         S_ISSOCK(st.st_mode);
}

struct SdlHost::State {
  explicit State(const SdlHostOptions& o)
      : options(o),
        text_in_window(o.text_in_window),
        consent(o.settings.programs, o.program_answers) {}

  SdlHostOptions options;
  bool text_in_window;
  bool text_mode = true;  // the machine starts in mode 03h
  hosts::TextScreen text_screen;
  hosts::TextRenderer text_renderer{hosts::vga_text_font()};
  hosts::EventWake wake;  // before the signals, whose handler wakes through it
  hosts::QuitSignals signals;
  hosts::Terminal terminal;
  hosts::SdlWindow window{{.geometry = options.settings.window,
                           .scale = options.settings.scale,
                           .screenshot_43 = options.settings.screenshot_43,
                           .high_contrast = options.settings.high_contrast}};
  KeyBindings keys = key_bindings(options.settings);
  ReadingAids aids{options.shown_text, options.settings.speech, options.settings.speech_language};
  SdlInput input{keys, &aids};
  hosts::SdlAudio audio{{.volume = options.settings.volume,
                         .muted = options.settings.mute,
                         .mute_unfocused = options.settings.mute_unfocused,
                         .buffer = options.settings.buffer}};
  ProgramConsent consent;
  os::ProgramRunner programs;  // ends what programs left running when the host goes
  const uint64_t created_us = hosts::monotonic_us();
  // The machine's clock counts from here; it stands still while the host opens its window
  // past the end of a wait (open_owed_window).
  uint64_t start_us = created_us;
  bool quit_passed_on = false;
  // VX_TRACE_FIRST_FRAME=1: the first graphics frame shown reports its time on stderr.
  bool trace_first_frame = env_is_one("VX_TRACE_FIRST_FRAME");
  uint64_t trace_from_frame = kNoTrace;  // once the first graphics frame is kept: frames then
  uint64_t slept_us = 0;                 // paced waits so far, reported with the first frame
  uint32_t window_events_seen = 0;       // newest window event's time (+1) already redrawn for
  std::optional<std::filesystem::path> chosen_issue;  // on the shelf over a page
  std::string cause;                                  // why the run ended, for the window
  std::string hint;  // code page bytes of the host's line under text mode in the window
  std::function<void()> idle_task;  // run at each idle pointer read (set_idle_task)
};

SdlHost::SdlHost(SdlHostOptions options) : state_(std::make_unique<State>(options)) {}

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

Settings SdlHost::settings() const {
  Settings s = state_->options.settings;
  s.window = state_->window.geometry();
  if (state_->window.is_open()) {
    s.window = state_->window.current_geometry();
  }
  s.volume = state_->audio.volume();
  s.mute = state_->audio.muted();
  return s;
}

void SdlHost::set_idle_task(std::function<void()> task) {
  state_->idle_task = std::move(task);
}

uint64_t SdlHost::shown_frames() const {
  return state_->window.shown_frames();
}

bool SdlHost::window_open() const {
  return state_->window.is_open() || state_->window.owed();
}

uint64_t SdlHost::now_us() {
  return hosts::monotonic_us() - state_->start_us;
}

void SdlHost::sleep_until_us(uint64_t t_us) {
  open_owed_window(t_us);
  uint64_t now = now_us();
  if (now >= t_us) {
    return;  // the machine is behind: what it made waits for a wait it has time in
  }
  hosts::SdlWindow& window = state_->window;
  if (window.is_open()) {
    SDL_PumpEvents();  // keeps the window responsive; the events wait for the next poll
    note_window_events();
    // The frame made before this wait is prepared now and shown when it is due (a step of
    // a transition: when the wait ends), not after the preparing: its time does not
    // depend on what preparing cost.
    const uint64_t due = window.flush_due_us();
    if (due != UINT64_MAX && window.prepare()) {
      const uint64_t wait_end = state_->start_us + t_us;
      if (due > hosts::monotonic_us()) {
        hosts::sleep_until_monotonic_us(std::min(due, wait_end));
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
    hosts::sleep_until_monotonic_us(state_->start_us + until);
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
                                   std::to_string(hosts::monotonic_us() - state_->created_us) +
                                   " us after start (" + std::to_string(state_->slept_us) +
                                   " us of it paced waits), at realtime " +
                                   std::to_string(realtime_ns()) + " ns\n");
}

hosts::HostDeadlines SdlHost::own_deadlines() {
  hosts::HostDeadlines d;
  if (const uint64_t retry = state_->audio.next_retry_us(); retry != UINT64_MAX) {
    d.audio_retry = retry > state_->start_us ? retry - state_->start_us : 0;
  }
  // A wait for events lasts no longer, so that a still page does not let the screen saver in.
  d.screen_saver = hosts::SdlWindow::screen_saver_due_us(now_us());
  return d;
}

int SdlHost::text_wait_ms(std::optional<uint64_t> until_us) {
  hosts::HostDeadlines d = own_deadlines();
  if (!state_->window.hidden()) {
    d.cursor_blink = hosts::next_cursor_blink_us(now_us());
  }
  if (until_us) {
    d.message_end = *until_us;
  }
  return hosts::event_wait(now_us(), d).timeout_ms;
}

bool SdlHost::open_text_window() {
  if (!state_->text_in_window) {
    return false;
  }
  if (!state_->window.is_open()) {
    std::string error;
    state_->window.set_mode_height(hosts::kTextFrameHeight);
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
  const platform::Frame frame = state_->text_renderer.render(
      state_->text_screen, hosts::text_cursor_shown(now_us()), state_->hint);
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
      state_->window.set_mode_height(hosts::kTextFrameHeight);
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
  const platform::ShownText* shown = state_->options.shown_text;
  state_->window.set_text_page(shown != nullptr && !shown->view().picture);
  state_->window.present(frame, pointer_visible, pointer_x, pointer_y,
                         frame.due_us != 0 ? state_->start_us + frame.due_us : 0);
  if (state_->trace_first_frame && (state_->window.is_open() || state_->window.owed())) {
    state_->trace_first_frame = false;
    state_->trace_from_frame = state_->window.shown_frames();  // text mode's frames before
  }
}

bool SdlHost::pass_on_quit_signal(platform::InputSink& input) {
  if (!hosts::QuitSignals::received() || state_->quit_passed_on) {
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
  if (idle && state_->idle_task) {
    state_->idle_task();  // the user sees the screen already
  }
  // Only a read that may wait works out how long: the program's busy reads skip it.
  const int wait_ms = idle ? idle_wait(input) : 0;
  if (state_->window.is_open()) {
    state_->input.poll(input, state_->window, state_->audio, idle, wait_ms);
    pass_on_quit_signal(input);  // a signal that ended the wait asks at this very read
    note_shown();
    if (state_->input.take_shelf_request() && !state_->text_mode) {
      shelf_over_page(input);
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
  hosts::HostDeadlines d = own_deadlines();
  d.machine_tick = input.next_tick_us();
  if (const uint64_t due = state_->window.flush_due_us(); due != UINT64_MAX) {
    d.frame_due = due > state_->start_us ? due - state_->start_us : 0;
  }
  if (const std::optional<uint32_t> left = state_->aids.note_left_ms()) {
    d.title_note = now_us() + uint64_t{*left} * 1000u;
  }
  return hosts::event_wait(now_us(), d).timeout_ms;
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
    if (hosts::QuitSignals::received()) {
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

bool SdlHost::is_host_key(const SDL_Event& key_down) const {
  const SDL_Scancode scan = key_down.key.keysym.scancode;
  const uint16_t mod = key_down.key.keysym.mod;
  if ((scan == SDL_SCANCODE_RETURN || scan == SDL_SCANCODE_KP_ENTER) && (mod & KMOD_ALT)) {
    return true;
  }
  return (mod & (KMOD_CTRL | KMOD_ALT)) == 0 && state_->keys.action(key_down.key.keysym.sym);
}

std::optional<int> SdlHost::text_window_key(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      return -1;  // closing the window ends the input, as Ctrl+D does at a terminal
    case SDL_WINDOWEVENT:
      state_->window.invalidate();
      return std::nullopt;
    case SDL_SYSWMEVENT:
      if (const auto covered = hosts::fully_covered(event)) {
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
      const SDL_Scancode scan = event.key.keysym.scancode;
      const uint16_t mod = event.key.keysym.mod;
      if (is_host_key(event)) {
        if (event.key.repeat == 0) {
          if (mod & KMOD_ALT) {
            state_->window.toggle_fullscreen();  // Alt+Enter
          } else {
            run_host_action(*state_->keys.action(event.key.keysym.sym), state_->window,
                            state_->audio);
          }
        }
        return std::nullopt;
      }
      if ((mod & KMOD_CTRL) && (scan == SDL_SCANCODE_C || scan == SDL_SCANCODE_D)) {
        return -1;  // as at a terminal
      }
      // Keys that type no character of their own (Enter, Esc, Backspace, Tab) come as
      // keys; every other character comes as text.
      const hosts::KeyModifiers modifiers{(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0,
                                          (mod & KMOD_ALT) != 0, (mod & KMOD_CAPS) != 0,
                                          (mod & KMOD_NUM) != 0};
      if (const auto key = hosts::pc_key_for_usage(static_cast<int>(scan), modifiers);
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
  while ((!until_us || now_us() < *until_us) && !hosts::QuitSignals::received() &&
         state_->window.is_open()) {
    show_text();
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, text_wait_ms(until_us)) == 0) {
      continue;
    }
    if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_QUIT) {
      return;
    }
    // Any key ends it, but not Shift, Ctrl or Alt alone, nor the host's own keys (which
    // text_window_key carries out).
    const bool own_key = event.type == SDL_KEYDOWN && is_host_key(event);
    if (text_window_key(event) || event.type == SDL_TEXTINPUT ||
        (event.type == SDL_KEYDOWN && event.key.repeat == 0 && !own_key &&
         hosts::pc_key_for_usage(static_cast<int>(event.key.keysym.scancode), {}))) {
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

namespace {

std::filesystem::path home_folder() {
  const char* home = std::getenv("HOME");
  return home != nullptr && *home != '\0' ? std::filesystem::path(home)
                                          : std::filesystem::path("/");
}

}  // namespace

std::optional<std::filesystem::path> SdlHost::choose_issue(std::string_view message) {
  state_->text_in_window = true;
  if (!open_text_window()) {
    return std::nullopt;
  }
  const ReadingHistory history = state_->options.reading_history
                                     ? ReadingHistory::load(*state_->options.reading_history)
                                     : ReadingHistory();
  IssueShelf shelf(shelf_entries(history), home_folder(), state_->options.start_folder,
                   std::string(message), state_->options.container_name);
  return run_shelf(state_->window, shelf, state_->options.check_issue).chosen;
}

void SdlHost::shelf_over_page(platform::InputSink& input) {
  // What waits for the user's first wait (the issue read now, its page) is written before
  // the shelf reads the file: the shelf may come first, asked during the intro's fade.
  if (state_->idle_task) {
    state_->idle_task();
  }
  const ReadingHistory history = state_->options.reading_history
                                     ? ReadingHistory::load(*state_->options.reading_history)
                                     : ReadingHistory();
  IssueShelf shelf(shelf_entries(history), home_folder(), state_->options.start_folder,
                   "Choose another issue, or Esc to go back to the page.",
                   state_->options.container_name);
  const ShelfOutcome outcome = run_shelf(state_->window, shelf, state_->options.check_issue);
  state_->input.let_go();
  // The issue read now, chosen again: the shelf closes and the page stays.
  if (outcome.chosen && !names_issue(*outcome.chosen, state_->options.container)) {
    // The issue read now ends as its quit button ends it; the window stays for the next.
    state_->chosen_issue = outcome.chosen;
    state_->text_in_window = true;
    input.request_quit();
  }
}

std::optional<std::filesystem::path> SdlHost::take_chosen_issue() {
  return std::exchange(state_->chosen_issue, std::nullopt);
}

void SdlHost::enter_issue(const std::filesystem::path& container) {
  state_->options.container = container;
  state_->cause.clear();
}

void SdlHost::tell_cause(std::string_view line) {
  state_->cause = line;
}

bool SdlHost::offer_return(const std::vector<std::string>& lines) {
  open_owed_window(now_us());
  const OfferOutcome outcome = offer_in_window(state_->window, lines);
  state_->input.let_go();
  return outcome.accepted && !outcome.quit;
}

void SdlHost::linger() {
  state_->terminal.end_line();
  if (!state_->text_in_window || !state_->text_mode || !state_->window.is_open()) {
    return;
  }
  // SDL's dummy video shows nobody anything: the cause is not waited for there.
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool seen = driver == nullptr || std::string_view(driver) != "dummy";
  if (!state_->cause.empty() && seen) {
    // Under the issue's message; never on standard output.
    state_->text_screen.write_utf8(
        "\r\n\r\n" + screen_lines(state_->cause + "\nAny key or a click ends the reader."));
    wait_for_any_key(now_us() + kCauseShownUs);
  } else if (state_->options.settings.goodbye) {
    wait_for_any_key(now_us() + kLingerUs);
  }
  state_->window.close();
}

void SdlHost::error_write(std::string_view utf8) {
  os::write_all(STDERR_FILENO, utf8);
}

void SdlHost::show_hint(const HintLine& line) {
  const std::string_view text = user_reads_hungarian() ? line.hungarian : line.english;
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
  const ProgramIssue issue{program.folder(), state_->options.container, program.fd()};
  if (const std::optional<bool> decided = state_->consent.decided(issue)) {
    if (!*decided) {
      const bool by_setting = state_->consent.setting() == ProgramsSetting::kNever;
      const std::string settings =
          state_->options.settings_file.value_or("the reader's settings").string();
      const std::string answers = state_->options.program_answers.value_or("").string();
      os::write_all(STDERR_FILENO, "vellaxo: the program link's " +
                                       codepage::printable_utf8(dos_path) + " is not run: " +
                                       (by_setting ? "programs = never in " + settings + "\n"
                                                   : "the answer kept for this issue (delete " +
                                                         answers + " to be asked again)\n"));
      show_notice_in_window(
          state_->window,
          {"The program of this link is not run.",
           by_setting ? "programs = never in the settings; programs = ask there asks each time:"
                      : "You answered Cancel for this issue and kept the answer. To be asked "
                        "again, delete",
           by_setting ? settings : answers});
    }
    return *decided;
  }
  if (!state_->window.is_open()) {
    return false;  // nowhere to ask
  }
  const hosts::ProgramQuestion question{
      codepage::dos_text_to_utf8(dos_path), program.folder().string(),
      state_->programs.sandbox_available(), folder_kind_of(program, state_->options.container)};
  const ConsentOutcome outcome = ask_in_window(state_->window, question);
  state_->input.let_go();
  std::string error;
  if (!outcome.quit && !state_->consent.note(issue, outcome.answer, &error)) {
    os::write_all(STDERR_FILENO, "vellaxo: cannot keep the answer for this issue: " + error + "\n");
  }
  return outcome.answer.run && !outcome.quit;
}

int SdlHost::run_program(const os::ProgramFile& program) {
  open_owed_window(now_us());
  // Closing the window, Ctrl+C and SIGTERM end the program and then the reader: the close
  // is put back into the queue for the next poll, the signal is seen there anyway.
  bool closed = false;
  const bool fenced = state_->programs.sandbox_available();
  // A folder holding more than the issue shows the fence only the container and the program.
  std::vector<std::string> only_files;
  if (folder_kind_of(program, state_->options.container) != hosts::FolderKind::kIssueOnly) {
    std::error_code ec;
    const std::filesystem::path container =
        std::filesystem::canonical(state_->options.container, ec);
    if (!ec) {
      only_files.push_back(container.string());
    }
    only_files.push_back(program.path().string());
  }
  const int status = state_->programs.run(
      program, fenced,
      [&] {
        if (state_->window.is_open()) {
          SDL_PumpEvents();
          SDL_Event event;
          closed = closed || SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) > 0;
        }
        return closed || hosts::QuitSignals::received();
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

}  // namespace desktop
