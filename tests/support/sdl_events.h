#pragma once
// The SDL backend under test, on SDL's dummy video and audio drivers: events made by hand and
// pushed into SDL's queue, the window the test process has, and standard files pointed at
// temporary ones. For the tests of the backend (tests/hosts/sdl) and of the desktop on it
// (tests/desktop/sdl).

#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/machine.h"

namespace vxtest {

// Points a standard file descriptor at a temporary file while it lives.
class Redirect {
 public:
  Redirect(int fd, const std::filesystem::path& file, int flags) : fd_(fd), saved_(::dup(fd)) {
    const int f = ::open(file.c_str(), flags, 0600);
    ::dup2(f, fd_);
    ::close(f);
  }
  ~Redirect() {
    ::dup2(saved_, fd_);
    ::close(saved_);
  }
  Redirect(const Redirect&) = delete;
  Redirect& operator=(const Redirect&) = delete;

 private:
  int fd_;
  int saved_;
};

// The host's window (the only one the test process has).
inline SDL_Window* the_window() {
  for (uint32_t id = 1; id < 64; ++id) {
    if (SDL_Window* w = SDL_GetWindowFromID(id)) {
      return w;
    }
  }
  return nullptr;
}

inline std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class SdlTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }

  // Pushes one event and lets the machine read the pointer.
  static platform::MouseDriver::Status deliver(platform::Machine& machine, SDL_Event event) {
    EXPECT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    return machine.mouse_status();
  }

  static SDL_Event key(uint32_t type, SDL_Scancode scan, uint16_t mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scan;
    e.key.keysym.sym = SDL_GetKeyFromScancode(scan);  // the US layout's key on that position
    e.key.keysym.mod = mod;
    return e;
  }
  static SDL_Event motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
  }
  // A button event at the window's (x, y), where the pointer stands unless it jumps there.
  static SDL_Event button(uint32_t type, uint8_t which, int x = 0, int y = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = which;
    e.button.x = x;
    e.button.y = y;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
  }
};

}  // namespace vxtest
