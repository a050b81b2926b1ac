#include "platform/input_sink.h"

#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/panel_key_queue.h"
#include "platform/vga/vga.h"

namespace platform {

int InputSink::pointer_x() const {
  return mouse_.status().x;
}

int InputSink::pointer_y() const {
  return mouse_.status().y;
}

void InputSink::move_pointer(int x, int y) {
  const MouseDriver::Status before = mouse_.status();
  mouse_.host_move_to(x, y);
  const MouseDriver::Status after = mouse_.status();
  if (after.x != before.x || after.y != before.y) {
    ++generation_;
  }
}

void InputSink::set_buttons(uint16_t buttons) {
  mouse_.host_set_buttons(buttons);
  ++generation_;
}

void InputSink::set_shift(bool left, bool right) {
  keyboard_.host_set_shift(left, right);
  ++generation_;
}

void InputSink::key(uint8_t scan_code, uint8_t character) {
  keyboard_.host_key(scan_code, character);
  ++generation_;
}

void InputSink::panel_key(PanelKey key) {
  panel_keys_.push(key);
  ++generation_;
}

void InputSink::request_quit() {
  quit_requested_ = true;
  ++generation_;
}

uint64_t InputSink::frame_period_us() const {
  return 1000000u / static_cast<uint64_t>(vga_.mode_info().frame_hz);
}

}  // namespace platform
