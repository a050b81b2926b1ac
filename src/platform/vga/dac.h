#pragma once
// The VGA colour table (DAC): 256 entries of R, G, B, 6 bits each. Port 3C8h sets the
// write index and resets the component counter; each write to 3C9h stores the next
// component (masked to 6 bits), and after B the index moves on by one, wrapping at 256.

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

class Dac {
 public:
  using Palette = std::array<uint8_t, 768>;

  void write_index(uint8_t index) {
    index_ = index;
    component_ = 0;
  }
  void write_data(uint8_t value) {
    ++generation_;
    entries_[static_cast<size_t>(index_) * 3 + component_] = value & 0x3F;
    if (++component_ == 3) {
      component_ = 0;
      if (index_ == 255) {
        ++loads_;  // a write that reaches the last entry counts as one full load
      }
      ++index_;
    }
  }
  void load(const Palette& p) {
    ++generation_;
    entries_ = p;
  }
  // Bumped by every change of the table.
  uint32_t generation() const { return generation_; }
  const Palette& entries() const { return entries_; }
  // How many times entry 255 has been written completely: one per full-table load.
  uint32_t loads() const { return loads_; }
  uint8_t index() const { return index_; }

 private:
  Palette entries_{};
  uint8_t index_ = 0;
  uint8_t component_ = 0;
  uint32_t loads_ = 0;
  uint32_t generation_ = 0;
};

}  // namespace platform
