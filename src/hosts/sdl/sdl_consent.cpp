#include "hosts/sdl/sdl_consent.h"

#include <SDL.h>

#include <algorithm>

#include "hosts/consent_dialog.h"
#include "hosts/sdl/modal_loop.h"
#include "hosts/sdl/sdl_window.h"
#include "platform/text/vga_text_font.h"

namespace hosts {
namespace {

// How long a notice stays when no key or button takes it away.
constexpr uint64_t kNoticeMs = 4000;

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
  int mouse_x = screen.pointer_x;
  int mouse_y = screen.pointer_y;
  ConsentDialog dialog(question, platform::vga_text_font(), screen.width, screen.height, mouse_x,
                       mouse_y);
  bool button_down = false;
  std::vector<uint32_t> pixels;
  bool changed = true;
  const auto step = [&] {
    if (dialog.answer()) {
      return false;
    }
    if (changed) {
      pixels = screen.pixels;
      dialog.draw(pixels);
      window.present({screen.width, screen.height, pixels.data()}, true, mouse_x, mouse_y);
      changed = false;
    }
    if (!dialog.shown_yet()) {
      // What the user typed or clicked before seeing the question is not an answer to it.
      window.flush();
      SDL_PumpEvents();
      SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
      dialog.shown(SDL_GetTicks());  // the clock of the events' timestamps
    }
    return true;
  };
  const auto handle = [&](const SDL_Event& event) {
    changed = true;
    switch (event.type) {
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          button_down = false;
          dialog.pointer(-1, -1, false, event.window.timestamp);
        }
        break;
      case SDL_MOUSEMOTION: {
        const Point p = window.window_to_mouse(event.motion.x, event.motion.y);
        mouse_x = std::clamp(p.x, 0, screen.width - 1);
        mouse_y = std::clamp(p.y, 0, screen.height - 1);
        dialog.pointer(mouse_x, mouse_y, button_down, event.motion.timestamp);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const Point p = window.window_to_mouse(event.button.x, event.button.y);
        mouse_x = std::clamp(p.x, 0, screen.width - 1);
        mouse_y = std::clamp(p.y, 0, screen.height - 1);
        button_down = event.type == SDL_MOUSEBUTTONDOWN;
        dialog.pointer(mouse_x, mouse_y, button_down, event.button.timestamp);
        break;
      }
      case SDL_KEYDOWN:
        if (is_fullscreen_key(event.key.keysym)) {
          if (event.key.repeat == 0) {
            window.toggle_fullscreen();
          }
        } else if (const auto key = dialog_key(event.key.keysym); key && event.key.repeat == 0) {
          dialog.key(*key, event.key.timestamp);
        }
        break;
      default:
        break;
    }
    return true;
  };
  outcome.quit = run_modal(window, step, handle);
  if (!outcome.quit && dialog.answer()) {
    outcome.answer = *dialog.answer();
  }
  // The screen as it was; then the keys of the answer are let go of, their repeats dropped.
  give_back(window, screen, outcome.quit);
  return outcome;
}

void show_notice_in_window(SdlWindow& window, const std::vector<std::string>& lines) {
  if (!window.is_open()) {
    return;
  }
  const SdlWindow::KeptFrame screen = window.kept_frame();
  if (screen.width <= 0 || screen.height <= 0) {
    return;
  }
  std::vector<uint32_t> pixels = screen.pixels;
  draw_notice(pixels, screen.width, screen.height, platform::vga_text_font(), lines);
  window.present({screen.width, screen.height, pixels.data()}, screen.pointer_visible,
                 screen.pointer_x, screen.pointer_y);
  // Until a key or a button is pressed, or for kNoticeMs; a close stays queued for the reader.
  const uint64_t until = SDL_GetTicks64() + kNoticeMs;
  run_modal(
      window, [&] { return SDL_GetTicks64() < until; },
      [](const SDL_Event& event) {
        return !((event.type == SDL_KEYDOWN && event.key.repeat == 0) ||
                 event.type == SDL_MOUSEBUTTONDOWN);
      });
  window.present({screen.width, screen.height, screen.pixels.data()}, screen.pointer_visible,
                 screen.pointer_x, screen.pointer_y);
  window.flush();
}

}  // namespace hosts
