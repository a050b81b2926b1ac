#pragma once
// One voice's run through a block: a stretch of samples in which its position stays below
// its end, added to the output bytes modulo 256 as the interrupt's 8-bit sum wraps. Where
// the processor has the vector instructions for it, sixteen samples at a time; else, and
// for steps above four bytes a sample, sample by sample. Both give the bytes of the volume
// table (`Mixer::mix`).

#include <cstddef>
#include <cstdint>

#include "music/driver/mixer.h"

namespace music::driver {

// Whether this processor has the vector instructions the runs use.
bool vector_runs_available();

class VoiceRun {
 public:
  // `base`: the sample's first byte in the memory image; `reads_inside`: whether
  // kVectorReadSlack bytes past any 16-bit position from `base` are still in the image.
  // `vectors`: whether to use the vector instructions (when available).
  VoiceRun(const uint8_t* base, uint32_t step, uint8_t volume, bool reads_inside, bool vectors);

  // Adds `count` samples from `at` (position << 16 | fraction) to `out`, which holds `room`
  // bytes (at least `count`); no position of them may reach the voice's end. Returns `at`
  // after them.
  uint32_t add(uint32_t at, uint8_t* out, uint32_t count, size_t room) const;

 private:
  void add_samples(uint32_t at, uint8_t* out, uint32_t count) const;
  void add_vectors(uint32_t at, uint8_t* out, uint32_t count, size_t room) const;

  const uint8_t* base_;
  uint32_t step_;  // integer << 16 | fraction; adding it with 32-bit wrap-around gives the
                   // same position (mod 65,536) and carry as the separate 16-bit sums
  uint8_t volume_;
  uint8_t loads_ = 0;  // 16-byte loads a vector chunk takes; 0 for sample by sample
  // Sample i of a chunk whose first position is P.F reads byte P + ((F + i x step) >> 16).
  // With step = I.S that offset is i x I + hi16(i x S) + carry, the carry being whether
  // lo16(i x S) + F reaches 65,536: `offsets_` holds the first two terms, `low_` lo16(i x S)
  // with its top bit flipped, for a signed compare.
  alignas(16) uint8_t offsets_[16] = {};
  alignas(16) uint16_t low_[16] = {};
};

// Samples a vector chunk holds; the largest step the vector path takes (four bytes a sample);
// how far past a position it reads (the bytes it does not use are dropped).
inline constexpr uint32_t kVectorChunk = 16;
inline constexpr uint32_t kVectorMostStep = 4u << 16;
inline constexpr uint32_t kVectorReadSlack = 64;

}  // namespace music::driver
