#pragma once
// Display memory at segment A000h. In the planar modes (0Dh, 10h, 12h) it is four planes
// of 64 KB; a CPU byte write at an offset lands in every plane whose bit is set in the
// sequencer's map mask (index 2 of ports 3C4h/3C5h), as write mode 0 with the default
// bit mask does. In mode 13h the window is 64 KB of one byte per pixel and the mask is not
// consulted. Offsets are 16-bit, so no write can leave the 64 KB window.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform {

class VgaMemory {
 public:
  static constexpr uint32_t kPlaneSize = 0x10000;

  // Bumped by every change of display memory: lets the machine skip showing a frame that
  // is the same as the last one.
  uint32_t generation() const { return generation_; }

  void clear() {
    ++generation_;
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
    ++generation_;
    if (chunky_mode_) {
      chunky_[offset] = value;
      return;
    }
    const uint8_t m = map_mask_;
    if (m & 1) {
      planes_[0][offset] = value;
    }
    if (m & 2) {
      planes_[1][offset] = value;
    }
    if (m & 4) {
      planes_[2][offset] = value;
    }
    if (m & 8) {
      planes_[3][offset] = value;
    }
  }

  // `count` CPU writes of `value` at offset, offset + 1, ... as a string store does; the
  // offset wraps at 64 KB. The same bytes as `count` calls of write(), in one pass per plane.
  void fill(uint16_t offset, uint8_t value, uint32_t count) {
    ++generation_;
    for_each_target([&](uint8_t* base) {
      span_apply(offset, count, [&](uint16_t at, uint32_t n) { std::memset(base + at, value, n); });
    });
  }
  // `count` CPU writes of src[0..count) at offset, offset + 1, ..., wrapping at 64 KB.
  void copy(uint16_t offset, const uint8_t* src, uint32_t count) {
    ++generation_;
    for_each_target([&](uint8_t* base) {
      uint32_t done = 0;
      span_apply(offset, count, [&](uint16_t at, uint32_t n) {
        std::memcpy(base + at, src + done, n);
        done += n;
      });
    });
  }

  uint8_t plane(int k, uint16_t offset) const { return planes_[static_cast<size_t>(k)][offset]; }
  uint8_t chunky_byte(uint16_t offset) const { return chunky_[offset]; }
  const std::array<uint8_t, kPlaneSize>& plane_bytes(int k) const {
    return planes_[static_cast<size_t>(k)];
  }
  const std::array<uint8_t, kPlaneSize>& chunky_bytes() const { return chunky_; }

 private:
  // Calls f(base) for the chunky window or for every plane the map mask enables.
  template <typename F>
  void for_each_target(F&& f) {
    if (chunky_mode_) {
      f(chunky_.data());
      return;
    }
    for (size_t k = 0; k < 4; ++k) {
      if (map_mask_ & (1u << k)) {
        f(planes_[k].data());
      }
    }
  }
  // Splits `count` bytes from `offset` into pieces that do not cross the 64 KB wrap (a count
  // above 64 KB writes the window over again, as the CPU would).
  template <typename F>
  static void span_apply(uint16_t offset, uint32_t count, F&& f) {
    uint32_t at = offset;
    while (count > 0) {
      const uint32_t n = count < kPlaneSize - at ? count : kPlaneSize - at;
      f(static_cast<uint16_t>(at), n);
      count -= n;
      at = (at + n) & (kPlaneSize - 1);
    }
  }

  std::array<std::array<uint8_t, kPlaneSize>, 4> planes_{};
  std::array<uint8_t, kPlaneSize> chunky_{};
  uint8_t map_mask_ = 0x0F;
  bool chunky_mode_ = false;
  uint32_t generation_ = 0;
};

}  // namespace platform
