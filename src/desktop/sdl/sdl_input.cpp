#include "desktop/sdl/sdl_input.h"

#include <SDL.h>

#include "desktop/sdl/reading_aids.h"
#include "desktop/sdl/sdl_keys_help.h"
#include "hosts/panel_keys.h"
#include "hosts/pc_keys.h"
#include "hosts/sdl/sdl_audio.h"
#include "hosts/sdl/sdl_window.h"
#include "hosts/sdl/window_manager.h"
#include "platform/input_sink.h"

namespace desktop {
namespace {

// SDL's scan codes are the USB HID usages that pc_keys.h is written in.
static_assert(SDL_SCANCODE_A == hosts::usb::kA && SDL_SCANCODE_0 == hosts::usb::k0 &&
              SDL_SCANCODE_UP == hosts::usb::kUp && SDL_SCANCODE_KP_0 == hosts::usb::kKeypad0 &&
              SDL_SCANCODE_NONUSBACKSLASH == 100);

// The volume keys' step, in percent.
constexpr int kVolumeStep = 10;

uint16_t button_bit(uint8_t sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT:
      return 1;
    case SDL_BUTTON_RIGHT:
      return 2;
    case SDL_BUTTON_MIDDLE:
      return 4;
    default:
      return 0;
  }
}

bool is_release(const SDL_Event& event) {
  if (event.type == SDL_MOUSEBUTTONUP) {
    return true;
  }
  return event.type == SDL_KEYUP && (event.key.keysym.scancode == SDL_SCANCODE_LSHIFT ||
                                     event.key.keysym.scancode == SDL_SCANCODE_RSHIFT);
}

// The keys that go on from a picture, as a click does, while the program waits for one.
bool goes_on(SDL_Scancode scan) {
  return scan == SDL_SCANCODE_RETURN || scan == SDL_SCANCODE_KP_ENTER ||
         scan == SDL_SCANCODE_SPACE || scan == SDL_SCANCODE_ESCAPE || scan == SDL_SCANCODE_PAGEDOWN;
}

hosts::Point driver_position(const platform::InputSink& input) {
  return {input.pointer_x(), input.pointer_y()};
}

}  // namespace

void SdlInput::reset() {
  last_position_.reset();
  handed_position_.reset();
}

void SdlInput::poll(platform::InputSink& input, hosts::SdlWindow& window, hosts::SdlAudio& audio,
                    bool idle, int wait_ms) {
  if (let_go_) {
    let_go_ = false;
    focusing_buttons_ = 0;
    set_buttons(input, 0);
    set_shift(input, false, false);
  }
  const hosts::Point now = driver_position(input);
  if (last_position_ && (now.x != last_position_->x || now.y != last_position_->y)) {
    window.warp_to_mouse(now.x, now.y);
    handed_position_.reset();  // a press now moves the pointer back under the host's
  }
  latch_.read();
  // A key that stood for the button is a tap: let go once the wait it ended is over (or
  // the press has been seen), whether or not the key is still held, so that it never
  // presses on the reader screen, where a press fires the line under the pointer.
  if (key_tap_ && (!input.button_awaited() || !latch_.holds_release())) {
    key_tap_ = false;
    apply_buttons(input);
  }
  // Enter on a link: the reader has read the press as often as a click's, and follows it.
  if (link_tap_ && !latch_.holds_release()) {
    link_tap_ = false;
    apply_buttons(input);
  }
  if (aids_ != nullptr) {
    aids_->poll(input, window);
  }
  // A tap still to be let go goes at the next read: no reason to wait for an event.
  idle = idle && !key_tap_ && !link_tap_;
  SDL_PumpEvents();
  if (!drain(input, window, audio) && idle && SDL_WaitEventTimeout(nullptr, wait_ms)) {
    drain(input, window, audio);
  }
  last_position_ = driver_position(input);
  window.flush();  // a frame kept back, or contents lost meanwhile
}

bool SdlInput::is_focusing_click(const SDL_Event& press) const {
  // The window manager hands the focus over with the click that asks for it: a focus gained
  // just before the press, or waiting right behind it in the queue.
  if (focus_gained_ms_ && press.button.timestamp - *focus_gained_ms_ < kFocusClickMs) {
    return true;
  }
  SDL_Event pending[16];
  const int n = SDL_PeepEvents(pending, 16, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
  for (int i = 0; i < n; ++i) {
    if (pending[i].window.event == SDL_WINDOWEVENT_FOCUS_GAINED &&
        pending[i].window.timestamp - press.button.timestamp < kFocusClickMs) {
      return true;
    }
  }
  return false;
}

bool SdlInput::drain(platform::InputSink& input, hosts::SdlWindow& window, hosts::SdlAudio& audio) {
  bool any = false;
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
    if (is_release(event) && latch_.holds_release()) {
      break;
    }
    // A press where the pointer is not yet (a tap on a touch screen, a pointer warped and
    // clicked at once) first moves it there, and waits until the reader has read it there
    // twice: the reader lights the line under the pointer before a press follows it.
    if (event.type == SDL_MOUSEBUTTONDOWN) {
      if (latch_.holds_press()) {
        break;
      }
      if (move_pointer(input, window.window_to_mouse(event.button.x, event.button.y))) {
        any = true;
        break;
      }
    }
    // Enter right behind a move of the focus presses at the next read, where the reader
    // has seen the pointer's new place.
    if (aids_ != nullptr && aids_->moved_pointer() && event.type == SDL_KEYDOWN &&
        (event.key.keysym.scancode == SDL_SCANCODE_RETURN ||
         event.key.keysym.scancode == SDL_SCANCODE_KP_ENTER)) {
      break;
    }
    SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    handle(event, input, window, audio);
    any = true;
  }
  return any;
}

bool SdlInput::move_pointer(platform::InputSink& input, hosts::Point at) {
  const bool moved =
      !handed_position_ || at.x != handed_position_->x || at.y != handed_position_->y;
  if (moved) {
    handed_position_ = at;
    latch_.moved();
  }
  input.move_pointer(at.x, at.y);
  return moved;
}

void SdlInput::set_buttons(platform::InputSink& input, uint16_t buttons) {
  buttons_ = buttons;
  apply_buttons(input);
}

void SdlInput::apply_buttons(platform::InputSink& input) {
  const uint16_t buttons = static_cast<uint16_t>(buttons_ | (key_tap_ || link_tap_ ? 1 : 0));
  if (buttons != applied_buttons_) {
    latch_.buttons_change(applied_buttons_, buttons);
    applied_buttons_ = buttons;
    input.set_buttons(buttons);
  }
}

void run_host_action(HostKeyAction action, hosts::SdlWindow& window, hosts::SdlAudio& audio) {
  switch (action) {
    case HostKeyAction::kMute:
      audio.set_muted(!audio.muted());
      break;
    case HostKeyAction::kLouder:
      audio.set_volume(audio.volume() + kVolumeStep);
      break;
    case HostKeyAction::kSofter:
      audio.set_volume(audio.volume() - kVolumeStep);
      break;
    case HostKeyAction::kFullscreen:
      window.toggle_fullscreen();
      break;
    case HostKeyAction::kScreenshot:
      window.save_screenshot();
      break;
    case HostKeyAction::kSpeak:
      break;  // the reading aids' (SdlInput)
    case HostKeyAction::kMagnifier:
      window.toggle_magnifier();
      break;
    case HostKeyAction::kShelf:
      break;  // the host shows the shelf between polls (SdlInput::take_shelf_request)
  }
}

void SdlInput::set_shift(platform::InputSink& input, bool left, bool right) {
  if (left != left_shift_ || right != right_shift_) {
    latch_.shift_change(left_shift_, right_shift_, left, right);
    left_shift_ = left;
    right_shift_ = right;
    input.set_shift(left, right);
  }
}

void SdlInput::hand_on_held_shift(platform::InputSink& input) {
  if (held_shift_ != 0 && !shift_modifier_) {
    set_shift(input, left_shift_ || (held_shift_ & 1) != 0, right_shift_ || (held_shift_ & 2) != 0);
  }
  held_shift_ = 0;
  shift_modifier_ = false;
}

void SdlInput::handle(const SDL_Event& event, platform::InputSink& input, hosts::SdlWindow& window,
                      hosts::SdlAudio& audio) {
  if (aids_ != nullptr && (event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEBUTTONDOWN)) {
    aids_->pointer_used();
    hand_on_held_shift(input);
  }
  auto move_to = [&](int wx, int wy) { move_pointer(input, window.window_to_mouse(wx, wy)); };
  switch (event.type) {
    case SDL_QUIT:
      input.request_quit();
      break;
    case SDL_MOUSEMOTION:
      move_to(event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEWHEEL: {
      hosts::hand_on_wheel(
          input, event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      move_to(event.button.x, event.button.y);
      const uint16_t bit = button_bit(event.button.button);
      // The click that only brings the window to the front is no press, nor its release.
      if (event.type == SDL_MOUSEBUTTONDOWN && is_focusing_click(event)) {
        focusing_buttons_ |= bit;
        break;
      }
      if (event.type == SDL_MOUSEBUTTONUP && (focusing_buttons_ & bit) != 0) {
        focusing_buttons_ &= static_cast<uint16_t>(~bit);
        break;
      }
      set_buttons(input, event.type == SDL_MOUSEBUTTONDOWN
                             ? static_cast<uint16_t>(buttons_ | bit)
                             : static_cast<uint16_t>(buttons_ & ~bit));
      break;
    }
    case SDL_WINDOWEVENT:
      window.invalidate();
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        focus_gained_ms_ = event.window.timestamp;
        audio.set_focused(true);
      }
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        audio.set_focused(false);
        // Releases that happen elsewhere never reach us: let go of everything.
        key_tap_ = false;
        held_shift_ = 0;
        shift_modifier_ = false;
        set_buttons(input, 0);
        set_shift(input, false, false);
      }
      break;
    case SDL_SYSWMEVENT:
      if (const auto covered = hosts::fully_covered(event)) {
        window.set_covered(*covered);
      }
      break;
    case SDL_AUDIODEVICEREMOVED:
      if (event.adevice.iscapture == 0) {
        audio.device_removed(event.adevice.which);
      }
      break;
    case SDL_KEYUP: {
      const SDL_Scancode scan = event.key.keysym.scancode;
      const uint8_t bit = scan == SDL_SCANCODE_LSHIFT ? 1 : scan == SDL_SCANCODE_RSHIFT ? 2 : 0;
      if ((held_shift_ & bit) != 0) {
        held_shift_ = static_cast<uint8_t>(held_shift_ & ~bit);
        if (!shift_modifier_) {
          // A Shift pressed and let go on its own: the button tapped, as it would have been.
          link_tap_ = true;
          apply_buttons(input);
        }
        if (held_shift_ == 0) {
          shift_modifier_ = false;
        }
        break;
      }
      if (event.key.keysym.scancode == SDL_SCANCODE_LSHIFT) {
        set_shift(input, false, right_shift_);
      } else if (event.key.keysym.scancode == SDL_SCANCODE_RSHIFT) {
        set_shift(input, left_shift_, false);
      }
      break;
    }
    case SDL_KEYDOWN: {
      const SDL_Scancode scan = event.key.keysym.scancode;
      const uint16_t mod = event.key.keysym.mod;
      const bool first = event.key.repeat == 0;
      const bool plain = (mod & (KMOD_CTRL | KMOD_ALT)) == 0;
      if (aids_ != nullptr) {
        aids_->key_pressed();  // speaking stops at once
      }
      const bool shift_key = scan == SDL_SCANCODE_LSHIFT || scan == SDL_SCANCODE_RSHIFT;
      if (held_shift_ != 0 && !shift_key) {
        if (scan == SDL_SCANCODE_TAB) {
          shift_modifier_ = true;
        } else {
          hand_on_held_shift(input);
        }
      }
      if ((scan == SDL_SCANCODE_RETURN || scan == SDL_SCANCODE_KP_ENTER) && (mod & KMOD_ALT)) {
        if (first) {
          window.toggle_fullscreen();
        }
        break;
      }
      if (shift_key && (held_shift_ & (scan == SDL_SCANCODE_LSHIFT ? 1 : 2)) != 0) {
        break;  // a repeat of a Shift held back
      }
      if (aids_ != nullptr) {
        // A Shift pressed with Ctrl or Alt held is a modifier of a chord (Ctrl+Shift+C),
        // never the button.
        if (shift_key && first && (mod & (KMOD_CTRL | KMOD_ALT)) != 0) {
          held_shift_ = static_cast<uint8_t>(held_shift_ | (scan == SDL_SCANCODE_LSHIFT ? 1 : 2));
          shift_modifier_ = true;
          break;
        }
        if (shift_key && first && aids_->focus_shown() && !input.button_awaited()) {
          held_shift_ = static_cast<uint8_t>(held_shift_ | (scan == SDL_SCANCODE_LSHIFT ? 1 : 2));
          break;
        }
        const ReadingAids::KeyUse use = aids_->key_down(event.key.keysym, first, input, window);
        if (use == ReadingAids::KeyUse::kFollowLink) {
          link_tap_ = true;  // a press as a click's on the focused line, let go once read
          apply_buttons(input);
          break;
        }
        if (use == ReadingAids::KeyUse::kTaken) {
          break;
        }
      }
      // The host's own keys, by what the layout puts on them (M is M on every keyboard). The
      // press was taken from the queue: what stands at its head now is the next event.
      SDL_Event next{};
      const bool has_next =
          SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1;
      const SDL_Keycode sym = layout_keycode(event.key, has_next ? &next : nullptr);
      if (const auto action = plain ? keys_.action(sym) : std::nullopt) {
        if (first && *action == HostKeyAction::kSpeak) {
          if (aids_ != nullptr) {
            aids_->speak_shown(window);
          }
        } else if (first && *action == HostKeyAction::kShelf) {
          shelf_requested_ = true;
        } else if (first) {
          run_host_action(*action, window, audio);
        }
        break;
      }
      // F1: the keys, over the page, until a key or a click.
      if (plain && first && scan == SDL_SCANCODE_F1) {
        show_keys_help(window, keys_);
        break;
      }
      if (plain && first && input.button_awaited() && goes_on(scan)) {
        key_tap_ = true;  // a press as a click's, let go once it has been seen
        apply_buttons(input);
        break;
      }
      if (scan == SDL_SCANCODE_LSHIFT) {
        set_shift(input, true, right_shift_);
        break;
      }
      if (scan == SDL_SCANCODE_RSHIFT) {
        set_shift(input, left_shift_, true);
        break;
      }
      // Repeats are handed on again.
      hosts::hand_on_host_key(input, static_cast<int>(scan),
                              hosts::KeyModifiers{(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0,
                                                  (mod & KMOD_ALT) != 0, (mod & KMOD_CAPS) != 0,
                                                  (mod & KMOD_NUM) != 0});
      break;
    }
    default:
      break;
  }
}

}  // namespace desktop
