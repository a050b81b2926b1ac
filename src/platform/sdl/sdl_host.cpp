// Minimal real host: terminal text, real clock. The window, input and audio come next.
#include "platform/sdl/sdl_host.h"

#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/process_launch.h"

namespace platform {

struct SdlHost::State {
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

SdlHost::SdlHost() : state_(std::make_unique<State>()) {}
SdlHost::~SdlHost() = default;

uint64_t SdlHost::now_us() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now() - state_->start)
                                   .count());
}

void SdlHost::sleep_until_us(uint64_t t_us) {
  const uint64_t now = now_us();
  if (t_us > now) {
    std::this_thread::sleep_for(std::chrono::microseconds(t_us - now));
  }
}

void SdlHost::video_mode_changed(uint8_t) {}
void SdlHost::present(const Frame&, bool, int, int) {}
void SdlHost::poll_input(Machine&, bool) {}

void SdlHost::text_write(std::string_view utf8) {
  size_t done = 0;
  while (done < utf8.size()) {
    const ssize_t n = ::write(1, utf8.data() + done, utf8.size() - done);
    if (n <= 0) {
      return;
    }
    done += static_cast<size_t>(n);
  }
}

void SdlHost::text_clear(bool home) {
  if (::isatty(1)) {
    text_write(home ? "\x1b[2J\x1b[H" : "\x1b[2J");
  }
}

int SdlHost::text_read_key() {
  unsigned char c = 0;
  const ssize_t n = ::read(0, &c, 1);
  return n == 1 ? c : -1;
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

int SdlHost::run_program(const std::filesystem::path& path) { return run_program_directly(path); }

bool SdlHost::start_audio(uint32_t, std::function<void(uint8_t*, size_t)>) { return false; }
void SdlHost::stop_audio() {}

}  // namespace platform
