#include "hosts/sdl/sdl_consent.h"

#include <SDL.h>

#include <algorithm>

#include "hosts/consent_dialog.h"
#include "hosts/sdl/quit_signals.h"
#include "hosts/sdl/sdl_window.h"
#include "platform/text/vga_text_font.h"

namespace hosts {
namespace {

// How long one wait for an event lasts before the window is looked after again.
constexpr int kWaitMs = 20;
// The longest wait for held keys to be let go of after the answer.
constexpr uint32_t kReleaseWaitMs = 1000;

std::optional<DialogKey> dialog_key(const SDL_Keysym& key) {
  switch (key.scancode) {
    case SDL_SCANCODE_TAB:
      return (key.mod & KMOD_SHIFT) ? DialogKey::kBackTab : DialogKey::kTab;
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_KP_4:
      return DialogKey::kLeft;
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_KP_6:
      return DialogKey::kRight;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return DialogKey::kEnter;
    case SDL_SCANCODE_SPACE:
      return DialogKey::kSpace;
    case SDL_SCANCODE_ESCAPE:
      return DialogKey::kEscape;
    default:
      return std::nullopt;
  }
}

bool any_key_down() {
  int count = 0;
  const Uint8* keys = SDL_GetKeyboardState(&count);
  return std::any_of(keys, keys + count, [](Uint8 down) { return down != 0; });
}

}  // namespace

ConsentOutcome ask_in_window(SdlWindow& window, const ProgramQuestion& question) {
  ConsentOutcome outcome;
  if (!window.is_open()) {
    return outcome;  // nowhere to ask: no
  }
  SdlWindow::KeptFrame screen = window.kept_frame();
  if (screen.width <= 0 || screen.height <= 0) {
    screen = {kBaseWindowWidth, kBaseWindowHeight,
              std::vector<uint32_t>(kBaseWindowWidth * kBaseWindowHeight, 0)};
  }
  ConsentDialog dialog(question, platform::vga_text_font(), screen.width, screen.height);
  int mouse_x = screen.pointer_x;
  int mouse_y = screen.pointer_y;
  bool button_down = false;
  std::vector<uint32_t> pixels;
  bool changed = true;
  while (!dialog.answer()) {
    if (QuitSignals::received()) {
      outcome.quit = true;
      break;
    }
    if (changed) {
      pixels = screen.pixels;
      dialog.draw(pixels);
      window.present({screen.width, screen.height, pixels.data()}, true, mouse_x, mouse_y);
      changed = false;
    }
    window.flush();
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, kWaitMs) == 0) {
      continue;
    }
    changed = true;
    switch (event.type) {
      case SDL_QUIT:
        outcome.quit = true;
        break;
      case SDL_WINDOWEVENT:
        window.invalidate();
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          button_down = false;
          dialog.pointer(-1, -1, false);
        }
        break;
      case SDL_MOUSEMOTION: {
        const Point p = window.window_to_mouse(event.motion.x, event.motion.y);
        mouse_x = std::clamp(p.x, 0, screen.width - 1);
        mouse_y = std::clamp(p.y, 0, screen.height - 1);
        dialog.pointer(mouse_x, mouse_y, button_down);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const Point p = window.window_to_mouse(event.button.x, event.button.y);
        mouse_x = std::clamp(p.x, 0, screen.width - 1);
        mouse_y = std::clamp(p.y, 0, screen.height - 1);
        button_down = event.type == SDL_MOUSEBUTTONDOWN;
        dialog.pointer(mouse_x, mouse_y, button_down);
        break;
      }
      case SDL_KEYDOWN:
        if (event.key.keysym.scancode == SDL_SCANCODE_F11 ||
            ((event.key.keysym.scancode == SDL_SCANCODE_RETURN ||
              event.key.keysym.scancode == SDL_SCANCODE_KP_ENTER) &&
             (event.key.keysym.mod & KMOD_ALT))) {
          if (event.key.repeat == 0) {
            window.toggle_fullscreen();
          }
        } else if (const auto key = dialog_key(event.key.keysym); key && event.key.repeat == 0) {
          dialog.key(*key);
        }
        break;
      default:
        break;
    }
    if (outcome.quit) {
      break;
    }
  }
  if (outcome.quit) {
    // Closing the window ends the reader: the close waits in the queue for the next poll.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  } else if (dialog.answer()) {
    outcome.answer = *dialog.answer();
  }
  // The screen as it was; then the keys of the answer are let go of, their repeats dropped.
  window.present({screen.width, screen.height, screen.pixels.data()}, screen.pointer_visible,
                 screen.pointer_x, screen.pointer_y);
  window.flush();
  const uint32_t until = SDL_GetTicks() + kReleaseWaitMs;
  while (!outcome.quit && any_key_down() && SDL_GetTicks() < until) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, kWaitMs) != 0 && event.type == SDL_QUIT) {
      SDL_PushEvent(&event);
      break;
    }
  }
  return outcome;
}

}  // namespace hosts
