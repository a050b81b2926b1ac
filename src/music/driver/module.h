#pragma once
// The module as the driver reads it, straight from the real-mode memory image: a 48-byte
// header, 31 instrument records of 32 bytes from 30h, the 128-byte order list at 410h,
// patterns of 64 rows x 4 channels x 4 bytes from 490h, then the samples of instruments 1
// to 31 one after the other, each padded to a multiple of 16 bytes. Only the pattern count,
// the instrument lengths, loops and default volumes, the order list and the patterns are
// read; nothing is validated.
//
// Every read goes through segment:offset in the memory image, so a module that points
// past its own end reads whatever memory lies behind it and never leaves the image.

#include <array>
#include <cstdint>

#include "platform/real_memory.h"

namespace music::driver {

// The song's name, NUL-padded; the driver never reads it, tools show it.
inline constexpr uint32_t kSongNameOffset = 0x00;
inline constexpr uint32_t kSongNameBytes = 20;
inline constexpr uint32_t kPatternCountOffset = 0x21;
inline constexpr uint32_t kInstrumentsOffset = 0x30;
inline constexpr uint32_t kInstrumentRecordBytes = 0x20;
inline constexpr uint32_t kOrderListOffset = 0x410;
inline constexpr uint32_t kOrderListEntries = 128;
inline constexpr uint32_t kPatternsOffset = 0x490;
inline constexpr uint32_t kPatternBytes = 0x400;
inline constexpr uint32_t kRowBytes = 0x10;
inline constexpr uint8_t kOrderEnd = 99;  // an order entry that ends the song
inline constexpr int kInstrumentCount = 31;
inline constexpr uint16_t kNoLoop = 0xFFFF;
inline constexpr uint8_t kMaxVolume = 64;

struct Instrument {
  uint16_t sample = 0;  // segment of the sample's first byte (a 16-byte boundary)
  uint16_t length = 0;
  uint16_t loop_start = 0;
  uint16_t loop_end = kNoLoop;  // exclusive; kNoLoop = no loop
  uint8_t volume = 0;           // default volume, 0..64
};

// Entry i (1..31) is instrument i; entry 0 stays empty.
using InstrumentTable = std::array<Instrument, kInstrumentCount + 1>;

// A view of the module image at offset 0 of `segment`. Offsets are 32-bit (a module may
// span 262,080 bytes); the address is formed as segment:offset with a 16-bit segment, so
// it wraps inside the memory image.
class ModuleImage {
 public:
  ModuleImage(const platform::RealMemory& memory, uint16_t segment)
      : memory_(&memory), segment_(segment) {}

  uint8_t byte(uint32_t offset) const {
    return memory_->read8(static_cast<uint16_t>(segment_ + (offset >> 4)),
                          static_cast<uint16_t>(offset & 15));
  }
  uint16_t word(uint32_t offset) const {
    return static_cast<uint16_t>(byte(offset) | (byte(offset + 1) << 8));
  }
  uint16_t segment() const { return segment_; }

 private:
  const platform::RealMemory* memory_;
  uint16_t segment_;
};

// Walks the instrument records and places each sample behind the patterns. A default
// volume above 64 is taken as 64 (the volume table has rows 0..64 only).
InstrumentTable build_instrument_table(const ModuleImage& module);

}  // namespace music::driver
