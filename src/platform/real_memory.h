#pragma once
// The real-mode memory image: one flat array that every segment:offset address lands in.
// A linear address is segment * 16 + offset; the largest, FFFF:FFFF, is 10FFEFh, so the
// image holds 10FFF0h bytes and no 16-bit segment and 16-bit offset can leave it. A block
// overrun therefore reads or writes the memory behind the block, as on a DOS machine, and
// never memory outside the image. The BIOS data area (keyboard flags and key ring) lives
// at 0040:0000 inside it. The image starts zeroed.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

namespace platform {

class RealMemory {
 public:
  static constexpr uint32_t kSize = 0x10FFF0;

  // calloc: the system's zeroed pages, touched only where the machine writes or reads (a
  // tool that plays a module touches a few dozen of the image's 272 pages).
  RealMemory() : bytes_(static_cast<uint8_t*>(std::calloc(kSize, 1))) {
    if (bytes_ == nullptr) {
      throw std::bad_alloc();
    }
  }

  static constexpr uint32_t linear(uint16_t segment, uint16_t offset) {
    return (static_cast<uint32_t>(segment) << 4) + offset;
  }

  uint8_t read8(uint16_t segment, uint16_t offset) const { return bytes_[linear(segment, offset)]; }
  void write8(uint16_t segment, uint16_t offset, uint8_t value) {
    bytes_[linear(segment, offset)] = value;
  }
  // Little-endian words; the second byte's offset wraps inside the segment.
  uint16_t read16(uint16_t segment, uint16_t offset) const {
    return static_cast<uint16_t>(read8(segment, offset) |
                                 (read8(segment, static_cast<uint16_t>(offset + 1)) << 8));
  }
  void write16(uint16_t segment, uint16_t offset, uint16_t value) {
    write8(segment, offset, static_cast<uint8_t>(value));
    write8(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
  }

  // Direct access for bulk copies by the platform: `count` bytes from linear address
  // `addr`, clipped to the image (returns the number of bytes available, <= count).
  uint32_t available(uint32_t addr, uint32_t count) const {
    if (addr >= kSize) {
      return 0;
    }
    return count < kSize - addr ? count : kSize - addr;
  }
  uint8_t* data() { return bytes_.get(); }
  const uint8_t* data() const { return bytes_.get(); }

 private:
  struct Free {
    void operator()(uint8_t* bytes) const { std::free(bytes); }
  };
  std::unique_ptr<uint8_t[], Free> bytes_;
};

}  // namespace platform
