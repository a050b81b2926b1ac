#include "platform/sdl/sdl_host.h"

#include <SDL.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dos/dos.h"
#include "platform/input_sink.h"
#include "platform/process_launch.h"
#include "platform/sdl/quit_signals.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/terminal.h"
#include "platform/vga/vga.h"

namespace platform {
namespace {

// The longest single sleep while a window is open: its events are pumped in between.
constexpr uint64_t kPumpIntervalUs = 10000;
// The longest wait of an idle pointer read for a host event.
constexpr int kIdleWaitMs = 5;

uint64_t monotonic_us() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000000u + static_cast<uint64_t>(t.tv_nsec) / 1000u;
}

void sleep_until_monotonic_us(uint64_t t_us) {
  timespec t{};
  t.tv_sec = static_cast<time_t>(t_us / 1000000u);
  t.tv_nsec = static_cast<long>((t_us % 1000000u) * 1000u);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
  }
}

bool env_is_one(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && std::strcmp(value, "1") == 0;
}

uint64_t realtime_ns() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

}  // namespace

struct SdlHost::State {
  QuitSignals signals;
  Terminal terminal;
  SdlWindow window;
  SdlInput input;
  SdlAudio audio;
  uint64_t start_us = monotonic_us();
  bool quit_passed_on = false;
  // VX_TRACE_FIRST_FRAME=1: the first graphics frame shown reports its time on stderr.
  bool trace_first_frame = env_is_one("VX_TRACE_FIRST_FRAME");
  uint64_t slept_us = 0;  // paced waits so far, reported with the first frame
};

SdlHost::SdlHost() : state_(std::make_unique<State>()) {}

SdlHost::~SdlHost() {
  state_->audio.stop();
  state_->window.close();
  state_->terminal.restore();
  if (SDL_WasInit(0) != 0) {
    SDL_Quit();
  }
}

bool SdlHost::window_open() const {
  return state_->window.is_open();
}

uint64_t SdlHost::now_us() {
  return monotonic_us() - state_->start_us;
}

void SdlHost::sleep_until_us(uint64_t t_us) {
  for (;;) {
    const uint64_t now = now_us();
    if (now >= t_us) {
      return;
    }
    const uint64_t until = std::min(t_us, now + kPumpIntervalUs);
    sleep_until_monotonic_us(state_->start_us + until);
    state_->slept_us += until - now;
    if (until < t_us && state_->window.is_open()) {
      SDL_PumpEvents();  // keeps the window responsive; the events wait for the next poll
    }
  }
}

void SdlHost::video_mode_changed(uint8_t mode) {
  const VideoModeInfo* info = find_video_mode(mode);
  if (!info) {
    return;
  }
  if (!info->graphics) {
    state_->window.close();
    state_->input.reset();
    return;
  }
  state_->window.set_mode_height(info->height);
  if (state_->window.is_open()) {
    return;
  }
  std::string error;
  if (!state_->window.open(error)) {
    state_->terminal.restore();
    write_all(STDERR_FILENO, "vellaxo: cannot open a window: " + error + "\n");
    throw ProcessExit{1};
  }
  state_->input.reset();
}

void SdlHost::present(const Frame& frame, bool pointer_visible, int pointer_x, int pointer_y) {
  state_->window.present(frame, pointer_visible, pointer_x, pointer_y);
  if (state_->trace_first_frame && state_->window.is_open()) {
    state_->trace_first_frame = false;
    // From the host's creation (the start of main) and as a wall-clock time, so that a
    // script can measure from the moment it started the process.
    write_all(STDERR_FILENO, "vellaxo: first frame " + std::to_string(now_us()) +
                                 " us after start (" + std::to_string(state_->slept_us) +
                                 " us of it paced waits), at realtime " +
                                 std::to_string(realtime_ns()) + " ns\n");
  }
}

void SdlHost::poll_input(InputSink& input, bool idle) {
  if (QuitSignals::received() && !state_->quit_passed_on) {
    state_->quit_passed_on = true;
    input.request_quit();
    idle = false;
  }
  const int wait_ms = idle_wait_ms(now_us(), input.frame_period_us(), kIdleWaitMs);
  if (state_->window.is_open()) {
    state_->input.poll(input, state_->window, idle, wait_ms);
  } else if (idle) {
    sleep_until_us(now_us() + static_cast<uint64_t>(wait_ms) * 1000u);
  }
}

void SdlHost::text_write(std::string_view utf8) {
  state_->terminal.write(utf8);
}

void SdlHost::text_clear(bool home) {
  state_->terminal.clear(home);
}

int SdlHost::text_read_key() {
  return state_->terminal.read_key();
}

void SdlHost::error_write(std::string_view utf8) {
  size_t done = 0;
  while (done < utf8.size()) {
    const ssize_t n = ::write(2, utf8.data() + done, utf8.size() - done);
    if (n <= 0) {
      return;
    }
    done += static_cast<size_t>(n);
  }
}

int SdlHost::run_program(const std::filesystem::path& path) {
  // Closing the window, Ctrl+C and SIGTERM end the program and then the reader: the close
  // is put back into the queue for the next poll, the signal is seen there anyway.
  bool closed = false;
  const int status = run_program_directly(path, [&] {
    if (state_->window.is_open()) {
      SDL_PumpEvents();
      SDL_Event event;
      closed = closed || SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) > 0;
    }
    return closed || QuitSignals::received();
  });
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

}  // namespace platform
