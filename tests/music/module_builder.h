#pragma once
// Builds small modules for the tests: patterns of empty entries, an order list of 99s, and
// instruments whose samples follow the patterns, each padded to 16 bytes.

#include <cstdint>
#include <vector>

#include "music/driver/module.h"
#include "music/driver/module_writer.h"

namespace vxtest {

using Cell = music::driver::PatternEntry;  // 65: no volume; effect 1 = A ... 10 = J

inline constexpr uint8_t note(int octave, int semitone) {
  return music::driver::note_byte(octave, semitone);
}

struct SampleDesc {
  std::vector<uint8_t> bytes;
  uint16_t loop_start = 0;
  uint16_t loop_end = 0xFFFF;
  uint8_t volume = 64;
};

class ModuleBuilder {
 public:
  explicit ModuleBuilder(int patterns)
      : module_(music::driver::module_header("", music::driver::kInitialTempo,
                                             static_cast<size_t>(patterns), {})) {
    module_.resize(module_.size() + music::driver::kPatternBytes * static_cast<size_t>(patterns));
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
      module_[music::driver::kOrderListOffset + i] = positions[i];
    }
    return *this;
  }
  ModuleBuilder& set(int pattern, int row, int channel, Cell cell) {
    music::driver::put_entry(module_, static_cast<uint32_t>(pattern), static_cast<uint32_t>(row),
                             static_cast<uint32_t>(channel), cell);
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
    const size_t at = music::driver::entry_offset(
        static_cast<uint32_t>(pattern), static_cast<uint32_t>(row), static_cast<uint32_t>(channel));
    module_[at] = b0;
    module_[at + 1] = b1;
    module_[at + 2] = b2;
    module_[at + 3] = b3;
    return *this;
  }

  std::vector<uint8_t> build() const {
    std::vector<uint8_t> out = module_;
    for (size_t i = 0; i < samples_.size(); ++i) {
      const SampleDesc& s = samples_[i];
      music::driver::put_instrument(out, i,
                                    {.length = static_cast<uint16_t>(s.bytes.size()),
                                     .loop_start = s.loop_start,
                                     .loop_end = s.loop_end,
                                     .volume = s.volume});
      music::driver::append_sample(out, s.bytes);
    }
    return out;
  }

 private:
  std::vector<uint8_t> module_;
  std::vector<SampleDesc> samples_;
};

// A looping instrument of `length` bytes, all `value`.
inline SampleDesc flat_sample(uint16_t length, uint8_t value, uint8_t volume = 64,
                              bool loop = true) {
  SampleDesc s;
  s.bytes.assign(length, value);
  s.loop_start = 0;
  s.loop_end = loop ? length : 0xFFFF;
  s.volume = volume;
  return s;
}

}  // namespace vxtest
