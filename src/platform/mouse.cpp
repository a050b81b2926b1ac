#include "platform/mouse.h"

#include <utility>

#include "platform/vga/vga_memory.h"

namespace platform {

uint16_t MouseDriver::reset() {
  if (!installed_) {
    return 0;
  }
  visibility_ = -1;
  min_x_ = 0;
  max_x_ = 639;
  min_y_ = 0;
  max_y_ = 479;
  x_ = 320;
  y_ = 240;
  mickeys_x_ = 8;
  mickeys_y_ = 16;
  return 0xFFFF;
}

void MouseDriver::show() {
  if (visibility_ < 0) {
    ++visibility_;
  }
  vga_memory_.set_map_mask(0x0F);
}

void MouseDriver::hide() {
  --visibility_;
  vga_memory_.set_map_mask(0x0F);
}

void MouseDriver::clamp() {
  if (x_ < min_x_) {
    x_ = min_x_;
  }
  if (x_ > max_x_) {
    x_ = max_x_;
  }
  if (y_ < min_y_) {
    y_ = min_y_;
  }
  if (y_ > max_y_) {
    y_ = max_y_;
  }
}

void MouseDriver::set_position(int16_t x, int16_t y) {
  x_ = x;
  y_ = y;
  clamp();
}

void MouseDriver::set_horizontal_range(int16_t a, int16_t b) {
  if (a > b) {
    std::swap(a, b);
  }
  min_x_ = a;
  max_x_ = b;
  clamp();
}

void MouseDriver::set_vertical_range(int16_t a, int16_t b) {
  if (a > b) {
    std::swap(a, b);
  }
  min_y_ = a;
  max_y_ = b;
  clamp();
}

void MouseDriver::set_mickey_ratio(uint16_t horizontal, uint16_t vertical) {
  mickeys_x_ = horizontal;
  mickeys_y_ = vertical;
}

void MouseDriver::host_move_to(int x, int y) {
  x_ = static_cast<int16_t>(x < -32768 ? -32768 : x > 32767 ? 32767 : x);
  y_ = static_cast<int16_t>(y < -32768 ? -32768 : y > 32767 ? 32767 : y);
  clamp();
}

}  // namespace platform
