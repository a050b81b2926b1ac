#include "hosts/web/web_input.h"

#include <cmath>

#include "hosts/panel_keys.h"
#include "hosts/pc_keys.h"
#include "platform/input_sink.h"

namespace hosts {

void WebInput::push(const WebInputEvent& event) {
  if (queue_.size() >= kMaxQueued) {
    // Moves are the only events that can come in floods; the newest position wins.
    if (event.kind == WebInputEvent::Kind::kMove && queue_.back().kind == event.kind) {
      queue_.back() = event;
    }
    return;
  }
  if (event.kind == WebInputEvent::Kind::kMove && !queue_.empty() &&
      queue_.back().kind == WebInputEvent::Kind::kMove) {
    queue_.back() = event;  // consecutive moves: only where the pointer ended counts
    return;
  }
  queue_.push_back(event);
}

bool WebInput::is_release(const WebInputEvent& event, uint16_t buttons, bool left, bool right) {
  switch (event.kind) {
    case WebInputEvent::Kind::kButtons:
      return (buttons & ~event.buttons) != 0;
    case WebInputEvent::Kind::kShift:
      return (left && !event.left_shift) || (right && !event.right_shift);
    case WebInputEvent::Kind::kReleaseAll:
      return true;
    default:
      return false;
  }
}

void WebInput::start_read() {
  latch_.read();
}

bool WebInput::drain(platform::InputSink& input) {
  bool any = false;
  while (!queue_.empty()) {
    const WebInputEvent event = queue_.front();
    if (latch_.holds_release() && is_release(event, buttons_, left_shift_, right_shift_)) {
      break;
    }
    queue_.pop_front();
    apply(event, input);
    any = true;
  }
  return any;
}

void WebInput::apply(const WebInputEvent& event, platform::InputSink& input) {
  switch (event.kind) {
    case WebInputEvent::Kind::kMove: {
      input.move_pointer(event.x, event.y);
      break;
    }
    case WebInputEvent::Kind::kButtons:
      set_buttons(input, event.buttons);
      break;
    case WebInputEvent::Kind::kShift:
      set_shift(input, event.left_shift, event.right_shift);
      break;
    case WebInputEvent::Kind::kKey:
      hand_on_host_key(input, event.usage, KeyModifiers{event.shift, false, false});
      break;
    case WebInputEvent::Kind::kWheel:
      hand_on_wheel(input, event.notches);
      break;
    case WebInputEvent::Kind::kPanel:
      input.panel_key(event.panel);
      break;
    case WebInputEvent::Kind::kReleaseAll:
      set_buttons(input, 0);
      set_shift(input, false, false);
      break;
  }
}

void WebInput::set_buttons(platform::InputSink& input, uint16_t buttons) {
  if (buttons == buttons_) {
    return;
  }
  latch_.buttons_change(buttons_, buttons);
  buttons_ = buttons;
  input.set_buttons(buttons);
}

void WebInput::set_shift(platform::InputSink& input, bool left, bool right) {
  if (left == left_shift_ && right == right_shift_) {
    return;
  }
  latch_.shift_change(left_shift_, right_shift_, left, right);
  left_shift_ = left;
  right_shift_ = right;
  input.set_shift(left, right);
}

int WheelNotches::add(double delta_y, int mode) {
  if (!std::isfinite(delta_y)) {
    return 0;
  }
  const double pixels = delta_y * (mode == 1 ? 40 : mode == 2 ? 800 : 1);
  if ((pixels > 0) != (pixels_ > 0)) {
    pixels_ = 0;  // turned the other way: start again
  }
  pixels_ += pixels;
  if (std::abs(pixels_) < kNotchPixels) {
    return 0;
  }
  const int notches = pixels_ > 0 ? -1 : 1;
  pixels_ = 0;
  return notches;
}

}  // namespace hosts
