#include "platform/web/web_input.h"

#include "platform/machine.h"

namespace platform {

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
  if (reads_since_press_ < kPressReads) {
    ++reads_since_press_;
  }
}

bool WebInput::drain(Machine& machine) {
  bool any = false;
  while (!queue_.empty()) {
    const WebInputEvent event = queue_.front();
    if (reads_since_press_ < kPressReads &&
        is_release(event, buttons_, left_shift_, right_shift_)) {
      break;
    }
    queue_.pop_front();
    apply(event, machine);
    any = true;
  }
  return any;
}

void WebInput::apply(const WebInputEvent& event, Machine& machine) {
  switch (event.kind) {
    case WebInputEvent::Kind::kMove: {
      const MouseDriver::Status before = machine.mouse_driver().status();
      machine.mouse_driver().host_move_to(event.x, event.y);
      const MouseDriver::Status after = machine.mouse_driver().status();
      if (after.x != before.x || after.y != before.y) {
        machine.note_input();
      }
      break;
    }
    case WebInputEvent::Kind::kButtons:
      set_buttons(machine, event.buttons);
      break;
    case WebInputEvent::Kind::kShift:
      set_shift(machine, event.left_shift, event.right_shift);
      break;
    case WebInputEvent::Kind::kKey:
      machine.keyboard().host_key(event.scan, event.character);
      machine.note_input();
      break;
    case WebInputEvent::Kind::kQuit:
      machine.request_quit();
      machine.note_input();
      break;
    case WebInputEvent::Kind::kReleaseAll:
      set_buttons(machine, 0);
      set_shift(machine, false, false);
      break;
  }
}

void WebInput::set_buttons(Machine& machine, uint16_t buttons) {
  if (buttons == buttons_) {
    return;
  }
  if ((buttons & ~buttons_) != 0) {
    reads_since_press_ = 0;
  }
  buttons_ = buttons;
  machine.mouse_driver().host_set_buttons(buttons);
  machine.note_input();
}

void WebInput::set_shift(Machine& machine, bool left, bool right) {
  if (left == left_shift_ && right == right_shift_) {
    return;
  }
  if ((left && !left_shift_) || (right && !right_shift_)) {
    reads_since_press_ = 0;
  }
  left_shift_ = left;
  right_shift_ = right;
  machine.keyboard().host_set_shift(left, right);
  machine.note_input();
}

}  // namespace platform
