#pragma once
// The mouse driver (INT 33h) as the program calls it: reset (0), show (1), hide (2),
// position and buttons (3), set position (4), horizontal and vertical ranges (7, 8) and
// the mickey ratio (0Fh). Positions are screen pixels of the 640-wide driver screen,
// signed 16-bit. The pointer's visibility is a counter: reset makes it -1 (hidden), hide
// lowers it, show raises it but never above 0, and the pointer shows while it is 0.
//
// The host moves the pointer absolutely (the window's pointer, one to one) and sets the
// buttons; every position, the host's and the program's, is clamped into the ranges.
//
// Our driver erases and draws its pointer with all four planes enabled, so hide and show
// leave the sequencer map mask at 0Fh, as a real driver that touches display memory does.

#include <cstdint>

namespace platform {

class VgaMemory;

class MouseDriver {
 public:
  struct Status {
    uint16_t buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
    int16_t x = 0;
    int16_t y = 0;
  };

  explicit MouseDriver(VgaMemory& vga_memory) : vga_memory_(vga_memory) {}

  // Function 0. Returns FFFFh when the driver is installed, 0 when it is not.
  uint16_t reset();
  void show();                                          // function 1
  void hide();                                          // function 2
  Status status() const { return {buttons_, x_, y_}; }  // function 3 (the machine pumps input)
  void set_position(int16_t x, int16_t y);              // function 4
  void set_horizontal_range(int16_t a, int16_t b);      // function 7
  void set_vertical_range(int16_t a, int16_t b);        // function 8
  void set_mickey_ratio(uint16_t horizontal, uint16_t vertical);  // function 0Fh

  // Host side.
  void set_installed(bool installed) { installed_ = installed; }
  bool installed() const { return installed_; }
  void host_move_to(int x, int y);
  void host_set_buttons(uint16_t buttons) { buttons_ = buttons; }

  bool pointer_visible() const { return installed_ && visibility_ == 0; }
  int visibility() const { return visibility_; }
  int16_t min_x() const { return min_x_; }
  int16_t max_x() const { return max_x_; }
  int16_t min_y() const { return min_y_; }
  int16_t max_y() const { return max_y_; }
  uint16_t mickeys_x() const { return mickeys_x_; }
  uint16_t mickeys_y() const { return mickeys_y_; }

 private:
  void clamp();

  VgaMemory& vga_memory_;
  bool installed_ = true;
  int visibility_ = -1;
  uint16_t buttons_ = 0;
  int16_t x_ = 320, y_ = 240;
  int16_t min_x_ = 0, max_x_ = 639, min_y_ = 0, max_y_ = 479;
  uint16_t mickeys_x_ = 8, mickeys_y_ = 16;
};

}  // namespace platform
