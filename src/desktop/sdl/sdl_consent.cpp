/*
 * Asks a program question in the SDL window and shows short notices there, each drawn over a copy
 * of the window's kept frame while hosts::run_modal drives events. ask_in_window builds a
 * ConsentDialog sized to that frame. It redraws only after an event has marked the frame changed,
 * and it feeds the dialog keys, pointer positions clamped to the frame, and focus changes. It ends
 * once the dialog holds an answer or the loop reports a quit. Afterwards the kept frame is put
 * back: ask_in_window does this through give_back, and show_notice_in_window presents the frame
 * again and flushes it.
 */
#include "desktop/sdl/sdl_consent.h"

#include <SDL.h>

#include <algorithm>

#include "desktop/consent_dialog.h"
#include "desktop/sdl/sdl_keys.h"
#include "hosts/sdl/modal_loop.h"
#include "hosts/sdl/sdl_window.h"
#include "hosts/text/vga_text_font.h"

namespace desktop {
namespace {

// How long a notice stays when no key or button takes it away.
constexpr uint64_t kNoticeMs = 4000;

// Keys are matched by scancode, so the keyboard layout does not change them; Shift+Tab gives
// kBackTab. Any other key gives nullopt, and the dialog loop then ignores it.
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

// A window event after which the pointer's place in the frame no longer tells of a move.
bool changes_the_pointers_place(uint8_t event) {
  switch (event) {
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_HIDDEN:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_ENTER:
    case SDL_WINDOWEVENT_LEAVE:
      return true;
    default:
      return false;
  }
}

}  // namespace

ConsentOutcome ask_in_window(hosts::SdlWindow& window, const hosts::ProgramQuestion& question,
                             const KeyBindings& keys) {
  ConsentOutcome outcome;
  if (!window.is_open()) {
    return outcome;  // nowhere to ask: no
  }
  hosts::SdlWindow::KeptFrame screen = window.kept_frame();
  // A kept frame without a size falls back to the base window size filled with zero pixels, so the
  // dialog still has a surface to draw on and to clamp the pointer to.
  if (screen.width <= 0 || screen.height <= 0) {
    screen = {hosts::kBaseWindowWidth, hosts::kBaseWindowHeight,
              std::vector<uint32_t>(hosts::kBaseWindowWidth * hosts::kBaseWindowHeight, 0)};
  }
  int mouse_x = screen.pointer_x;
  int mouse_y = screen.pointer_y;
  ConsentDialog dialog(question, hosts::vga_text_font(), screen.width, screen.height, mouse_x,
                       mouse_y);
  std::vector<uint32_t> pixels;
  // Starts true so that the first step draws the dialog before any event has been read.
  bool changed = true;
  // run_modal calls this before each wait, and returning false ends the loop once an answer
  // exists. Each drawing starts from a fresh copy of the kept frame, so an earlier state of the
  // dialog never shows through.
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
      // Focus events only report changes, so the dialog is told now whether this window already
      // holds the keyboard focus.
      SDL_Window* focus = SDL_GetKeyboardFocus();
      dialog.focus_changed(focus != nullptr && SDL_GetWindowID(focus) == window.id());
    }
    return true;
  };
  // Every event marks the frame for redrawing, even one the dialog ignores. Because this always
  // returns true, only step ends the loop.
  const auto handle = [&](const SDL_Event& event) {
    changed = true;
    switch (event.type) {
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
            event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          dialog.focus_changed(event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
        } else if (changes_the_pointers_place(event.window.event)) {
          dialog.window_changed();
        }
        break;
      case SDL_MOUSEMOTION: {
        const hosts::Point p = window.window_to_mouse(event.motion.x, event.motion.y);
        // Window coordinates become frame coordinates clamped to the frame. For example, a frame
        // 640 wide gives x in 0..639, so the dialog never sees a point outside it.
        mouse_x = std::clamp(p.x, 0, screen.width - 1);
        mouse_y = std::clamp(p.y, 0, screen.height - 1);
        dialog.moved(mouse_x, mouse_y, event.motion.timestamp);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const hosts::Point p = window.window_to_mouse(event.button.x, event.button.y);
        mouse_x = std::clamp(p.x, 0, screen.width - 1);
        mouse_y = std::clamp(p.y, 0, screen.height - 1);
        dialog.button(mouse_x, mouse_y, event.type == SDL_MOUSEBUTTONDOWN, event.button.timestamp);
        break;
      }
      case SDL_KEYDOWN:
        // The fullscreen binding is checked before the dialog's own keys, so a key bound to both
        // toggles fullscreen. Repeats are dropped in both branches, so a held key acts only once.
        if (keys.is(key_press(event.key), Action::kFullscreen)) {
          if (event.key.repeat == 0) {
            window.toggle_fullscreen();
            dialog.window_changed();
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
  // run_modal's result tells whether a quit came. The dialog's answer is taken only when no quit
  // came, and otherwise the outcome keeps its default answer.
  outcome.quit = hosts::run_modal(window, step, handle);
  if (!outcome.quit && dialog.answer()) {
    outcome.answer = *dialog.answer();
  }
  // The screen as it was; then the keys of the answer are let go of, their repeats dropped.
  hosts::give_back(window, screen, outcome.quit);
  return outcome;
}

// A closed window or a frame without a size shows nothing. Otherwise the notice is drawn on a
// copy, so the kept frame stays untouched for restoring.
void show_notice_in_window(hosts::SdlWindow& window, const std::vector<std::string>& lines) {
  if (!window.is_open()) {
    return;
  }
  const hosts::SdlWindow::KeptFrame screen = window.kept_frame();
  if (screen.width <= 0 || screen.height <= 0) {
    return;
  }
  std::vector<uint32_t> pixels = screen.pixels;
  draw_notice(pixels, screen.width, screen.height, hosts::vga_text_font(), lines);
  window.present({screen.width, screen.height, pixels.data()}, screen.pointer_visible,
                 screen.pointer_x, screen.pointer_y);
  // Until a key or a button is pressed, or for kNoticeMs; a close stays queued for the reader.
  const uint64_t until = hosts::modal_now_us() + kNoticeMs * 1000u;
  // The loop ends when the time is up (step returns false), or at the first fresh key press or any
  // button press (handle returns false); other events are consumed without effect. Passing until
  // as a deadline lets the wait wake at that time: for example, 4000 ms gives until = now + 4 000
  // 000 us.
  hosts::run_modal(
      window, [&] { return hosts::modal_now_us() < until; },
      [](const SDL_Event& event) {
        return !((event.type == SDL_KEYDOWN && event.key.repeat == 0) ||
                 event.type == SDL_MOUSEBUTTONDOWN);
      },
      [&] { return hosts::HostDeadlines{.message_end = until}; });
  // Presents the unchanged kept frame and flushes it, so the notice disappears at once.
  window.present({screen.width, screen.height, screen.pixels.data()}, screen.pointer_visible,
                 screen.pointer_x, screen.pointer_y);
  window.flush();
}

}  // namespace desktop
