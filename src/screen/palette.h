#pragma once
// Every colour on screen passes through here: a software image of the VGA colour table
// (`current()`), the goal a fade moves it to (`target()`), the three colour
// schemes of the reader screen, and the identity attribute registers.

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {
class Machine;
}

namespace screen {

using PaletteBytes = std::array<uint8_t, 768>;  // 256 entries of R, G, B, 6 bits each

// Pixel value `value` (0-15) of colour scheme `scheme` (0-2, a larger one is 0): R, G, B,
// 6 bits each. For the tools that draw what the reader screen shows.
std::array<uint8_t, 3> scheme_colour(size_t scheme, size_t value);

class Palette {
 public:
  explicit Palette(platform::Machine& machine);

  void write_dac();       // retrace wait, then all 256 entries from the current palette
  void fade_to_target();  // one unit per component per frame, until equal; last pass unchanged
  void set_black();       // current := 0, write_dac
  void fade_to_black();   // target := 0, fade_to_target
  void fade_to_scheme();  // target entries 0..15 := scheme `scheme_index`, fade_to_target
  void set_identity_attributes();
  bool is_dark() const;  // entry 15 of the current palette is 0, 0, 0

  // The scheme in use (configuration byte 0). A damaged value above 2 shows scheme 0.
  uint8_t scheme_index() const { return scheme_index_; }
  void set_scheme_index(uint8_t index) { scheme_index_ = index; }

  PaletteBytes& current() { return current_; }
  PaletteBytes& target() { return target_; }
  const PaletteBytes& current() const { return current_; }
  const PaletteBytes& target() const { return target_; }

 private:
  platform::Machine& machine_;
  PaletteBytes current_;
  PaletteBytes target_{};
  uint8_t scheme_index_ = 0;
};

}  // namespace screen
