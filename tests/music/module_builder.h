#pragma once
// Builds small modules for the tests: patterns of empty entries, an order list of 99s, and
// instruments whose samples follow the patterns, each padded to 16 bytes.

#include <cstdint>
#include <vector>

#include "music/driver/module.h"
#include "platform/real_memory.h"

namespace vxtest {

struct Cell {
  uint8_t note = 0xFF;
  uint8_t instrument = 0;
  uint8_t volume = 65;  // 65: no volume
  uint8_t effect = 0;   // 1 = A ... 10 = J
  uint8_t parameter = 0;
};

inline constexpr uint8_t note(int octave, int semitone) {
  return static_cast<uint8_t>(octave * 16 + semitone);
}

struct SampleDesc {
  std::vector<uint8_t> bytes;
  uint16_t loop_start = 0;
  uint16_t loop_end = 0xFFFF;
  uint8_t volume = 64;
};

class ModuleBuilder {
 public:
  explicit ModuleBuilder(int patterns) : patterns_(patterns) {
    header_.assign(music::driver::kPatternsOffset + music::driver::kPatternBytes * patterns, 0);
    header_[0x21] = static_cast<uint8_t>(patterns);
    for (uint32_t i = 0; i < 128; ++i) {
      header_[music::driver::kOrderListOffset + i] = 99;
    }
    for (int p = 0; p < patterns; ++p) {
      for (int r = 0; r < 64; ++r) {
        for (int c = 0; c < 4; ++c) {
          set(p, r, c, Cell{});
        }
      }
    }
  }

  ModuleBuilder& order(const std::vector<uint8_t>& positions) {
    for (size_t i = 0; i < positions.size(); ++i) {
      header_[music::driver::kOrderListOffset + i] = positions[i];
    }
    return *this;
  }
  ModuleBuilder& set(int pattern, int row, int channel, Cell cell) {
    const size_t at = music::driver::kPatternsOffset + music::driver::kPatternBytes * pattern +
                      16 * row + 4 * channel;
    header_[at] = cell.note;
    header_[at + 1] = static_cast<uint8_t>((cell.instrument << 3) | (cell.volume & 7));
    header_[at + 2] = static_cast<uint8_t>(((cell.volume >> 3) << 4) | (cell.effect & 15));
    header_[at + 3] = cell.parameter;
    return *this;
  }
  // Instruments are numbered from 1 in the order they are added.
  ModuleBuilder& instrument(SampleDesc sample) {
    samples_.push_back(std::move(sample));
    return *this;
  }
  // Raw bytes of an entry, for entries the Cell encoding cannot express.
  ModuleBuilder& raw(int pattern, int row, int channel, uint8_t b0, uint8_t b1, uint8_t b2,
                     uint8_t b3) {
    const size_t at = music::driver::kPatternsOffset + music::driver::kPatternBytes * pattern +
                      16 * row + 4 * channel;
    header_[at] = b0;
    header_[at + 1] = b1;
    header_[at + 2] = b2;
    header_[at + 3] = b3;
    return *this;
  }

  std::vector<uint8_t> build() const {
    std::vector<uint8_t> out = header_;
    for (size_t i = 0; i < samples_.size(); ++i) {
      const SampleDesc& s = samples_[i];
      const size_t record = music::driver::kInstrumentsOffset + 32 * i;
      const uint16_t length = static_cast<uint16_t>(s.bytes.size());
      out[record + 0x10] = static_cast<uint8_t>(length);
      out[record + 0x11] = static_cast<uint8_t>(length >> 8);
      out[record + 0x12] = static_cast<uint8_t>(s.loop_start);
      out[record + 0x13] = static_cast<uint8_t>(s.loop_start >> 8);
      out[record + 0x14] = static_cast<uint8_t>(s.loop_end);
      out[record + 0x15] = static_cast<uint8_t>(s.loop_end >> 8);
      out[record + 0x16] = s.volume;
      out.insert(out.end(), s.bytes.begin(), s.bytes.end());
      out.resize((out.size() + 15) & ~size_t{15}, 0);
    }
    return out;
  }

 private:
  int patterns_;
  std::vector<uint8_t> header_;
  std::vector<SampleDesc> samples_;
};

// Copies a module image to offset 0 of `segment`.
inline void place(platform::RealMemory& memory, uint16_t segment,
                  const std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint32_t at = platform::RealMemory::linear(segment, 0) + static_cast<uint32_t>(i);
    memory.data()[at] = bytes[i];
  }
}

}  // namespace vxtest
