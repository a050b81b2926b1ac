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

  // Every byte to zero. Only the 4 KB pages written since the last clear are cleared: the
  // others are still zero.
  void clear() {
    ++generation_;
    for (size_t k = 0; k < kMemories; ++k) {
      for (uint32_t page = 0; dirty_[k] != 0; ++page, dirty_[k] >>= 1) {
        if (dirty_[k] & 1) {
          std::memset(base(k) + (page << kPageBits), 0, kPageSize);
        }
      }
    }
  }
  void set_chunky(bool chunky) { chunky_mode_ = chunky; }
  bool chunky() const { return chunky_mode_; }

  uint8_t map_mask() const { return map_mask_; }
  void set_map_mask(uint8_t mask) { map_mask_ = mask & 0x0F; }

  // A CPU write of one byte at A000:offset.
  void write(uint16_t offset, uint8_t value) {
    ++generation_;
    const uint16_t page = static_cast<uint16_t>(1u << (offset >> kPageBits));
    if (chunky_mode_) {
      dirty_[kChunky] |= page;
      chunky_[offset] = value;
      return;
    }
    const uint8_t m = map_mask_;
    if (m & 1) {
      planes_[0][offset] = value;
      dirty_[0] |= page;
    }
    if (m & 2) {
      planes_[1][offset] = value;
      dirty_[1] |= page;
    }
    if (m & 4) {
      planes_[2][offset] = value;
      dirty_[2] |= page;
    }
    if (m & 8) {
      planes_[3][offset] = value;
      dirty_[3] |= page;
    }
  }

  // `count` CPU writes of `value` at offset, offset + 1, ... as a string store does; the
  // offset wraps at 64 KB. The same bytes as `count` calls of write(), in one pass per plane.
  void fill(uint16_t offset, uint8_t value, uint32_t count) {
    ++generation_;
    for_each_target([&](size_t k) {
      span_apply(offset, count, [&](uint16_t at, uint32_t n) {
        mark(k, at, n);
        std::memset(base(k) + at, value, n);
      });
    });
  }
  // `count` CPU writes of src[0..count) at offset, offset + 1, ..., wrapping at 64 KB.
  void copy(uint16_t offset, const uint8_t* src, uint32_t count) {
    ++generation_;
    for_each_target([&](size_t k) {
      uint32_t done = 0;
      span_apply(offset, count, [&](uint16_t at, uint32_t n) {
        mark(k, at, n);
        std::memcpy(base(k) + at, src + done, n);
        done += n;
      });
    });
  }

  // Where CPU writes land when they land in one place only (the chunky window, or the one
  // plane the map mask enables), for writers that store whole runs themselves; nullptr
  // when they land in none or several. The writer stays inside [offset, offset + count),
  // which must not pass the window's end. Counts as a change of display memory: the caller
  // writes before anything looks at it.
  uint8_t* single_write_target(uint16_t offset, uint32_t count) {
    ++generation_;
    size_t k = kChunky;
    if (!chunky_mode_) {
      switch (map_mask_) {
        case 1:
          k = 0;
          break;
        case 2:
          k = 1;
          break;
        case 4:
          k = 2;
          break;
        case 8:
          k = 3;
          break;
        default:
          return nullptr;
      }
    }
    if (count > 0) {
      mark(k, offset, count);
    }
    return base(k);
  }

  uint8_t plane(int k, uint16_t offset) const { return planes_[static_cast<size_t>(k)][offset]; }
  uint8_t chunky_byte(uint16_t offset) const { return chunky_[offset]; }
  const std::array<uint8_t, kPlaneSize>& plane_bytes(int k) const {
    return planes_[static_cast<size_t>(k)];
  }
  const std::array<uint8_t, kPlaneSize>& chunky_bytes() const { return chunky_; }

 private:
  static constexpr size_t kMemories = 5;  // the four planes, then the chunky window
  static constexpr size_t kChunky = 4;
  static constexpr uint32_t kPageBits = 12;
  static constexpr uint32_t kPageSize = 1u << kPageBits;

  uint8_t* base(size_t k) { return k == kChunky ? chunky_.data() : planes_[k].data(); }
  // Notes the pages of [offset, offset + count) as written; count > 0, and the range ends
  // at the window's end at the latest.
  void mark(size_t k, uint16_t offset, uint32_t count) {
    const uint32_t first = offset >> kPageBits;
    const uint32_t last = (offset + count - 1) >> kPageBits;
    dirty_[k] |= static_cast<uint16_t>(((2u << last) - 1) & ~((1u << first) - 1));
  }
  // Calls f(k) for the chunky window or for every plane the map mask enables.
  template <typename F>
  void for_each_target(F&& f) {
    if (chunky_mode_) {
      f(kChunky);
      return;
    }
    for (size_t k = 0; k < 4; ++k) {
      if (map_mask_ & (1u << k)) {
        f(k);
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
  std::array<uint16_t, kMemories> dirty_{};  // bit n: page n written since the last clear
};

}  // namespace platform
