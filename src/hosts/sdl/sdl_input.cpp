#include "hosts/sdl/sdl_input.h"

#include <SDL.h>

#include "hosts/panel_keys.h"
#include "hosts/pc_keys.h"
#include "hosts/sdl/sdl_audio.h"
#include "hosts/sdl/sdl_product.h"
#include "hosts/sdl/sdl_window.h"
#include "hosts/sdl/window_manager.h"
#include "platform/input_sink.h"

namespace hosts {
namespace {

// SDL's scan codes are the USB HID usages that pc_keys.h is written in.
static_assert(SDL_SCANCODE_A == usb::kA && SDL_SCANCODE_0 == usb::k0 &&
              SDL_SCANCODE_UP == usb::kUp && SDL_SCANCODE_KP_0 == usb::kKeypad0 &&
              SDL_SCANCODE_NONUSBACKSLASH == 100);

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

// Which Shift a key is: bit 0 the left one, bit 1 the right one, 0 no Shift.
uint8_t shift_bit(SDL_Scancode scan) {
  return scan == SDL_SCANCODE_LSHIFT ? 1 : scan == SDL_SCANCODE_RSHIFT ? 2 : 0;
}

bool is_release(const SDL_Event& event) {
  return event.type == SDL_MOUSEBUTTONUP ||
         (event.type == SDL_KEYUP && shift_bit(event.key.keysym.scancode) != 0);
}

Point driver_position(const platform::InputSink& input) {
  return {input.pointer_x(), input.pointer_y()};
}

}  // namespace

void SdlInput::reset() {
  last_position_.reset();
  handed_position_.reset();
}

void SdlInput::poll(platform::InputSink& input, bool idle, int wait_ms) {
  if (let_go_) {
    let_go_ = false;
    focusing_buttons_ = 0;
    set_buttons(input, 0);
    set_shift(input, false, false);
  }
  const Point now = driver_position(input);
  if (last_position_ && (now.x != last_position_->x || now.y != last_position_->y)) {
    window_.warp_to_mouse(now.x, now.y);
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
  // A press where the product put the pointer: the reader has read it as often as a click's,
  // and follows it.
  if (link_tap_ && !latch_.holds_release()) {
    link_tap_ = false;
    apply_buttons(input);
  }
  if (product_ != nullptr) {
    product_->pointer_read(input);
  }
  // A tap still to be let go goes at the next read: no reason to wait for an event.
  idle = idle && !key_tap_ && !link_tap_;
  SDL_PumpEvents();
  if (!drain(input) && idle && SDL_WaitEventTimeout(nullptr, wait_ms)) {
    drain(input);
  }
  last_position_ = driver_position(input);
  window_.flush();  // a frame kept back, or contents lost meanwhile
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

bool SdlInput::drain(platform::InputSink& input) {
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
      if (move_pointer(input, window_.window_to_mouse(event.button.x, event.button.y))) {
        any = true;
        break;
      }
    }
    if (event.type == SDL_KEYDOWN && product_ != nullptr && product_->key_waits(event.key)) {
      break;
    }
    SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    handle(event, input);
    any = true;
  }
  return any;
}

bool SdlInput::move_pointer(platform::InputSink& input, Point at) {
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

void SdlInput::handle(const SDL_Event& event, platform::InputSink& input) {
  switch (event.type) {
    case SDL_QUIT:
      input.request_quit();
      break;
    case SDL_MOUSEMOTION:
      if (product_ != nullptr) {
        product_->pointer_used();
        hand_on_held_shift(input);
      }
      move_pointer(input, window_.window_to_mouse(event.motion.x, event.motion.y));
      break;
    case SDL_MOUSEWHEEL:
      hand_on_wheel(
          input, event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      on_button(event, input);
      break;
    case SDL_WINDOWEVENT:
      on_window_event(event, input);
      break;
    case SDL_SYSWMEVENT:
      if (const auto covered = fully_covered(event)) {
        window_.set_covered(*covered);
      }
      break;
    case SDL_AUDIODEVICEREMOVED:
      if (event.adevice.iscapture == 0) {
        audio_.device_removed(event.adevice.which);
      }
      break;
    case SDL_KEYDOWN:
      on_key_down(event.key, input);
      break;
    case SDL_KEYUP:
      on_key_up(event.key, input);
      break;
    default:
      break;
  }
}

void SdlInput::on_button(const SDL_Event& event, platform::InputSink& input) {
  const bool down = event.type == SDL_MOUSEBUTTONDOWN;
  if (product_ != nullptr && down) {
    product_->pointer_used();
    hand_on_held_shift(input);
  }
  move_pointer(input, window_.window_to_mouse(event.button.x, event.button.y));
  const uint16_t bit = button_bit(event.button.button);
  // The click that only brings the window to the front is no press, nor its release.
  if (down && is_focusing_click(event)) {
    focusing_buttons_ |= bit;
    return;
  }
  if (!down && (focusing_buttons_ & bit) != 0) {
    focusing_buttons_ &= static_cast<uint16_t>(~bit);
    return;
  }
  set_buttons(
      input, down ? static_cast<uint16_t>(buttons_ | bit) : static_cast<uint16_t>(buttons_ & ~bit));
}

void SdlInput::on_window_event(const SDL_Event& event, platform::InputSink& input) {
  window_.invalidate();
  if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
    focus_gained_ms_ = event.window.timestamp;
    audio_.set_focused(true);
  }
  if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
    audio_.set_focused(false);
    // Releases that happen elsewhere never reach us: let go of everything.
    key_tap_ = false;
    held_shift_ = 0;
    shift_modifier_ = false;
    set_buttons(input, 0);
    set_shift(input, false, false);
  }
}

void SdlInput::on_key_down(const SDL_KeyboardEvent& key, platform::InputSink& input) {
  // The product's word first, on every key (any key stops its speaking). The press was taken
  // from the queue: what stands at its head now is the next event.
  SDL_Event next{};
  const bool has_next = SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1;
  const SdlProduct::KeyMeaning meaning =
      product_ != nullptr ? product_->key_down(key, has_next ? &next : nullptr, &input)
                          : SdlProduct::KeyMeaning::kMachine;
  const bool shift_key = shift_bit(key.keysym.scancode) != 0;
  if (held_shift_ != 0 && !shift_key) {
    if (meaning == SdlProduct::KeyMeaning::kTaken) {
      shift_modifier_ = true;  // Shift+Tab: no press of the button
    } else {
      hand_on_held_shift(input);
    }
  }
  if (shift_key) {
    on_shift_down(key, meaning == SdlProduct::KeyMeaning::kHoldShift, input);
    return;
  }
  switch (meaning) {
    case SdlProduct::KeyMeaning::kTaken:
    case SdlProduct::KeyMeaning::kHoldShift:
      return;
    case SdlProduct::KeyMeaning::kTapButton:
      key_tap_ = true;  // a press as a click's, let go once it has been seen
      apply_buttons(input);
      return;
    case SdlProduct::KeyMeaning::kFollowLink:
      link_tap_ = true;  // a press as a click's where the pointer stands, let go once read
      apply_buttons(input);
      return;
    case SdlProduct::KeyMeaning::kMachine:
      break;
  }
  // Repeats are handed on again.
  const uint16_t mod = key.keysym.mod;
  hand_on_host_key(
      input, static_cast<int>(key.keysym.scancode),
      KeyModifiers{(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0,
                   (mod & KMOD_CAPS) != 0, (mod & KMOD_NUM) != 0});
}

void SdlInput::on_shift_down(const SDL_KeyboardEvent& key, bool hold, platform::InputSink& input) {
  const uint8_t bit = shift_bit(key.keysym.scancode);
  if ((held_shift_ & bit) != 0) {
    return;  // a repeat of a Shift held back
  }
  const bool first = key.repeat == 0;
  // A Shift pressed with Ctrl or Alt held is a modifier of a chord (Ctrl+Shift+C), never the
  // button.
  if (first && (key.keysym.mod & (KMOD_CTRL | KMOD_ALT)) != 0) {
    held_shift_ = static_cast<uint8_t>(held_shift_ | bit);
    shift_modifier_ = true;
    return;
  }
  if (first && hold) {
    held_shift_ = static_cast<uint8_t>(held_shift_ | bit);
    return;
  }
  set_shift(input, left_shift_ || bit == 1, right_shift_ || bit == 2);
}

void SdlInput::on_key_up(const SDL_KeyboardEvent& key, platform::InputSink& input) {
  const uint8_t bit = shift_bit(key.keysym.scancode);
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
    return;
  }
  if (bit == 1) {
    set_shift(input, false, right_shift_);
  } else if (bit == 2) {
    set_shift(input, left_shift_, false);
  }
}

}  // namespace hosts
