#include "hosts/sdl/modal_loop.h"

#include <algorithm>

#include "hosts/sdl/quit_signals.h"

namespace hosts {
namespace {

// The longest wait for held keys to be let go of.
constexpr uint64_t kReleaseWaitUs = 1000000;

// How long to wait for the next event: until the first of `d` or the screen saver's turn.
int wait_ms(HostDeadlines d) {
  const uint64_t now = modal_now_us();
  d.screen_saver = SdlWindow::screen_saver_due_us(now);
  return event_wait(now, d).timeout_ms;
}

bool any_key_down() {
  int count = 0;
  const Uint8* keys = SDL_GetKeyboardState(&count);
  return std::any_of(keys, keys + count, [](Uint8 down) { return down != 0; });
}

}  // namespace

uint64_t modal_now_us() {
  return SDL_GetTicks64() * 1000u;
}

bool run_modal(SdlWindow& window, const std::function<bool()>& step,
               const std::function<bool(const SDL_Event&)>& handle,
               const std::function<HostDeadlines()>& deadlines) {
  bool quit = false;
  while (step()) {
    if (QuitSignals::received()) {
      quit = true;
      break;
    }
    window.flush();
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, wait_ms(deadlines ? deadlines() : HostDeadlines{})) == 0) {
      continue;
    }
    if (event.type == SDL_QUIT) {
      quit = true;
      break;
    }
    if (event.type >= SDL_USEREVENT) {
      continue;  // a wake (event_wake.h): what it stands for is looked at above
    }
    if (event.type == SDL_WINDOWEVENT) {
      window.invalidate();
    }
    if (!handle(event)) {
      break;
    }
  }
  if (quit) {
    push_quit();
  }
  return quit;
}

void give_back(SdlWindow& window, const SdlWindow::KeptFrame& screen, bool quit, bool buttons) {
  window.present({screen.width, screen.height, screen.pixels.data()}, screen.pointer_visible,
                 screen.pointer_x, screen.pointer_y);
  window.flush();
  const uint64_t until = modal_now_us() + kReleaseWaitUs;
  while (!quit && (any_key_down() || (buttons && SDL_GetMouseState(nullptr, nullptr) != 0)) &&
         modal_now_us() < until) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, wait_ms({.message_end = until})) != 0 &&
        event.type == SDL_QUIT) {
      SDL_PushEvent(&event);
      break;
    }
  }
}

void push_quit() {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

}  // namespace hosts
