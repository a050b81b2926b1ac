#include "music/driver/mixer.h"

namespace music::driver {

uint8_t Mixer::mix() {
  uint8_t accumulator = kSilence;
  for (Voice& v : voices_) {
    if (v.position >= v.end) {
      if (v.loop_end == kNoLoop) {
        continue;  // ended: adds nothing, the position stays
      }
      v.position = v.loop_start;  // any overshoot past the end is dropped
    }
    const uint8_t b = memory_.read8(v.sample, v.position);
    const uint32_t fraction = static_cast<uint32_t>(v.fraction) + v.step_fraction;
    v.fraction = static_cast<uint16_t>(fraction);
    v.position = static_cast<uint16_t>(v.position + v.step_integer + (fraction >> 16));
    accumulator = static_cast<uint8_t>(accumulator + kVolumeTable[v.volume][b]);
  }
  return accumulator;
}

void Mixer::mix_block(uint8_t* out, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    out[i] = kSilence;
  }
  const uint8_t* image = memory_.data();
  for (Voice& v : voices_) {
    const int8_t* row = kVolumeTable[v.volume].data();
    const uint32_t base = platform::RealMemory::linear(v.sample, 0);
    // Position and fraction as one 32-bit number: adding the step with 32-bit wrap-around
    // gives the same position (mod 65,536) and carry as the separate 16-bit sums.
    uint32_t at = (static_cast<uint32_t>(v.position) << 16) | v.fraction;
    const uint32_t step = (static_cast<uint32_t>(v.step_integer) << 16) | v.step_fraction;
    const uint16_t end = v.end;
    const bool looping = v.loop_end != kNoLoop;
    for (size_t i = 0; i < count; ++i) {
      uint16_t position = static_cast<uint16_t>(at >> 16);
      if (position >= end) {
        if (!looping) {
          break;  // ended for the rest of the block
        }
        position = v.loop_start;
        at = (static_cast<uint32_t>(position) << 16) | (at & 0xFFFF);
      }
      out[i] = static_cast<uint8_t>(out[i] + row[image[base + position]]);
      at += step;
    }
    v.position = static_cast<uint16_t>(at >> 16);
    v.fraction = static_cast<uint16_t>(at);
  }
}

}  // namespace music::driver
