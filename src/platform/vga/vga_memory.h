#pragma once
// Display memory at segment A000h. In the planar modes (0Dh, 10h, 12h) it is four planes
// of 64 KB; a CPU byte write at an offset lands in every plane whose bit is set in the
// sequencer's map mask (index 2 of ports 3C4h/3C5h), as write mode 0 with the default
// bit mask does. In mode 13h the window is 64 KB of one byte per pixel and the mask is not
// consulted. Offsets are 16-bit, so no write can leave the 64 KB window.

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

class VgaMemory {
 public:
  static constexpr uint32_t kPlaneSize = 0x10000;

  void clear() {
    for (auto& p : planes_) {
      p.fill(0);
    }
    chunky_.fill(0);
  }
  void set_chunky(bool chunky) { chunky_mode_ = chunky; }
  bool chunky() const { return chunky_mode_; }

  uint8_t map_mask() const { return map_mask_; }
  void set_map_mask(uint8_t mask) { map_mask_ = mask & 0x0F; }

  // A CPU write of one byte at A000:offset.
  void write(uint16_t offset, uint8_t value) {
    if (chunky_mode_) {
      chunky_[offset] = value;
      return;
    }
    const uint8_t m = map_mask_;
    if (m & 1) planes_[0][offset] = value;
    if (m & 2) planes_[1][offset] = value;
    if (m & 4) planes_[2][offset] = value;
    if (m & 8) planes_[3][offset] = value;
  }

  uint8_t plane(int k, uint16_t offset) const { return planes_[static_cast<size_t>(k)][offset]; }
  uint8_t chunky_byte(uint16_t offset) const { return chunky_[offset]; }
  const std::array<uint8_t, kPlaneSize>& plane_bytes(int k) const {
    return planes_[static_cast<size_t>(k)];
  }
  const std::array<uint8_t, kPlaneSize>& chunky_bytes() const { return chunky_; }

 private:
  std::array<std::array<uint8_t, kPlaneSize>, 4> planes_{};
  std::array<uint8_t, kPlaneSize> chunky_{};
  uint8_t map_mask_ = 0x0F;
  bool chunky_mode_ = false;
};

}  // namespace platform
