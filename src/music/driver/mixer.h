#pragma once
// The mixer: four voices, each a position moving through signed 8-bit sample bytes in the
// memory image at a 16.16 fixed-point step per output sample, scaled by the volume table
// and summed onto 80h into one unsigned 8-bit output sample.
//
// `mix` is the reference: one output sample, voices 0 to 3 in order, exactly as the timer
// interrupt does it. `mix_block` produces the same bytes for a stretch of samples during
// which no voice parameter changes (between two sequencer ticks), voice by voice.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "music/driver/module.h"
#include "platform/real_memory.h"

namespace music::driver {

inline constexpr int kVoiceCount = 4;
inline constexpr uint8_t kSilence = 0x80;

struct Voice {
  uint16_t sample = 0;    // segment of the sample's first byte
  uint16_t position = 0;  // byte offset of the next byte
  uint16_t fraction = 0;  // 1/65,536 of a byte; never reset by a note
  uint16_t loop_start = 0;
  uint16_t loop_end = kNoLoop;  // kNoLoop: the voice ends at `end`
  uint16_t end = 0;             // live: only a commit changes it
  uint16_t step_integer = 0;    // live
  uint16_t step_fraction = 0;   // live
  uint8_t volume = 0;           // live, 0..64
};
using Voices = std::array<Voice, kVoiceCount>;

// Row v, column b: floor(b as signed x v / 256).
using VolumeTable = std::array<std::array<int8_t, 256>, kMaxVolume + 1>;

constexpr VolumeTable make_volume_table() {
  VolumeTable table{};
  for (int v = 0; v <= kMaxVolume; ++v) {
    for (int b = 0; b < 256; ++b) {
      const int s = b < 128 ? b : b - 256;
      const int product = s * v;
      // Floor division by 256 (towards minus infinity).
      const int q = product >= 0 ? product / 256 : -((-product + 255) / 256);
      table[static_cast<size_t>(v)][static_cast<size_t>(b)] = static_cast<int8_t>(q);
    }
  }
  return table;
}
inline constexpr VolumeTable kVolumeTable = make_volume_table();

// Counts written to timer channel 2 for the PC speaker, indexed by the mixed byte: an S
// curve from 2 to 120.
inline constexpr std::array<uint8_t, 256> kSpeakerTable = {
    2,   2,   2,   2,   2,   2,   2,   3,   3,   3,   3,   3,   3,   3,   3,   4,   4,   4,   4,
    4,   4,   4,   5,   5,   5,   5,   5,   5,   5,   5,   6,   6,   6,   6,   6,   6,   6,   7,
    7,   7,   7,   7,   7,   7,   7,   8,   8,   8,   8,   8,   8,   8,   9,   9,   9,   9,   9,
    9,   9,   9,   10,  10,  10,  10,  10,  10,  10,  11,  11,  11,  11,  11,  11,  11,  11,  12,
    12,  12,  12,  12,  12,  12,  13,  13,  13,  13,  13,  13,  13,  13,  14,  14,  14,  14,  14,
    14,  15,  15,  15,  16,  16,  17,  17,  18,  19,  20,  21,  22,  23,  24,  25,  27,  28,  29,
    31,  32,  34,  36,  37,  39,  41,  43,  45,  46,  48,  50,  52,  54,  56,  58,  60,  62,  64,
    66,  68,  70,  72,  74,  76,  78,  80,  82,  84,  85,  87,  89,  90,  92,  94,  95,  97,  98,
    99,  100, 102, 103, 104, 105, 106, 107, 107, 107, 108, 108, 108, 108, 108, 108, 108, 109, 109,
    109, 109, 109, 109, 109, 109, 110, 110, 110, 110, 110, 110, 110, 111, 111, 111, 111, 111, 111,
    111, 111, 112, 112, 112, 112, 112, 112, 112, 113, 113, 113, 113, 113, 113, 113, 113, 114, 114,
    114, 114, 114, 114, 114, 115, 115, 115, 115, 115, 115, 115, 115, 116, 116, 116, 116, 116, 116,
    116, 117, 117, 117, 117, 117, 117, 117, 117, 118, 118, 118, 118, 118, 118, 118, 119, 119, 119,
    119, 119, 119, 119, 119, 120, 120, 120, 120,
};

class Mixer {
 public:
  explicit Mixer(const platform::RealMemory& memory);

  Voices& voices() { return voices_; }
  const Voices& voices() const { return voices_; }

  // One output sample of the four voices, as `Driver::mixer_interrupt` sums them.
  uint8_t mix();
  // `count` samples into `out`, identical to `count` calls of `mix` while no voice
  // parameter changes.
  void mix_block(uint8_t* out, size_t count);
  // Whether mix_block uses the processor's vector instructions (voice_run.h), where it has
  // them: on from the start; tests turn it off to hold the other path to the reference.
  void use_vector_instructions(bool on);

 private:
  // Voice by voice, each in runs up to its end, for the vector instructions.
  void mix_block_by_voice(uint8_t* out, size_t count);
  // The four voices summed per sample, in stretches in which none reaches its end.
  void mix_block_together(uint8_t* out, size_t count);

  const platform::RealMemory& memory_;
  Voices voices_{};
  bool vectors_;
  std::vector<uint8_t> scratch_;  // mix_block_by_voice's sums
};

}  // namespace music::driver
