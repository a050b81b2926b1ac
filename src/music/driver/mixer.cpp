#include "music/driver/mixer.h"

#include <algorithm>
#include <cstring>

#include "music/driver/voice_run.h"

namespace music::driver {

Mixer::Mixer(const platform::RealMemory& memory)
    : memory_(memory), vectors_(vector_runs_available()) {}

void Mixer::use_vector_instructions(bool on) {
  vectors_ = on && vector_runs_available();
}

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
  if (vectors_) {
    mix_block_by_voice(out, count);
  } else {
    mix_block_together(out, count);
  }
}

void Mixer::mix_block_by_voice(uint8_t* out, size_t count) {
  // Each voice walks the block on its own, cut into runs at its end (where it loops or
  // ends), and adds its samples to the silence: the voices do not depend on one another.
  // They add into a buffer with room for a whole chunk past the block, so that a run's last
  // chunk is always whole (voice_run.h).
  if (scratch_.size() < count + kVectorChunk) {
    scratch_.resize(count + kVectorChunk);
  }
  uint8_t* mixed = scratch_.data();
  std::memset(mixed, kSilence, count + kVectorChunk);
  for (Voice& v : voices_) {
    const uint32_t base = platform::RealMemory::linear(v.sample, 0);
    const uint32_t step = (static_cast<uint32_t>(v.step_integer) << 16) | v.step_fraction;
    const VoiceRun run(memory_.data() + base, step, v.volume,
                       base + 0xFFFF + kVectorReadSlack <= platform::RealMemory::kSize, true);
    const uint32_t limit = static_cast<uint32_t>(v.end) << 16;
    uint32_t at = (static_cast<uint32_t>(v.position) << 16) | v.fraction;
    size_t done = 0;
    while (done < count) {
      if ((at >> 16) >= v.end) {
        if (v.loop_end == kNoLoop) {
          break;  // ended: adds nothing more, the position stays
        }
        at = (static_cast<uint32_t>(v.loop_start) << 16) | (at & 0xFFFF);
      }
      // Samples before the position could reach the end; inside them no sum wraps past 32
      // bits. A loop start at or past the end plays one sample at a time.
      const uint32_t left = static_cast<uint32_t>(std::min<size_t>(count - done, 0x10000000));
      uint32_t samples = 1;
      if (at < limit) {
        // Most runs end with the block, which needs no division.
        const bool to_block_end = uint64_t{at} + uint64_t{left - 1} * step < limit;
        samples = to_block_end ? left : (limit - at - 1) / step + 1;
      }
      at = run.add(at, mixed + done, samples, count + kVectorChunk - done);
      done += samples;
    }
    v.position = static_cast<uint16_t>(at >> 16);
    v.fraction = static_cast<uint16_t>(at);
  }
  std::memcpy(out, mixed, count);
}

void Mixer::mix_block_together(uint8_t* out, size_t count) {
  // The block is cut into stretches in which no voice reaches its end. Inside a stretch the
  // end test of every sample is known to pass, so the four voices are summed per sample
  // without a branch; at each stretch's start the test runs as in `mix`. A voice that has
  // ended without a loop adds nothing for the rest of the block (its parameters cannot
  // change inside it), so it reads a row of zeros.
  struct Lane {
    const int8_t* row;
    const uint8_t* base;
    uint32_t at;    // position << 16 | fraction
    uint32_t step;  // integer << 16 | fraction; adding it with 32-bit wrap-around gives the
                    // same position (mod 65,536) and carry as the separate 16-bit sums
    bool ended;
  };
  const uint8_t* image = memory_.data();
  std::array<Lane, kVoiceCount> lanes{};
  for (size_t k = 0; k < kVoiceCount; ++k) {
    const Voice& v = voices_[k];
    lanes[k] = {kVolumeTable[v.volume].data(), image + platform::RealMemory::linear(v.sample, 0),
                (static_cast<uint32_t>(v.position) << 16) | v.fraction,
                (static_cast<uint32_t>(v.step_integer) << 16) | v.step_fraction, false};
  }
  size_t done = 0;
  while (done < count) {
    uint64_t stretch = count - done;
    for (size_t k = 0; k < kVoiceCount; ++k) {
      Lane& lane = lanes[k];
      const Voice& v = voices_[k];
      if (lane.ended) {
        continue;
      }
      if ((lane.at >> 16) >= v.end) {
        if (v.loop_end == kNoLoop) {
          lane.ended = true;
          lane.row = kVolumeTable[0].data();
          continue;
        }
        lane.at = (static_cast<uint32_t>(v.loop_start) << 16) | (lane.at & 0xFFFF);
      }
      // Samples this voice plays before its position could reach the end.
      const uint64_t at = lane.at;
      const uint64_t limit = static_cast<uint64_t>(v.end) << 16;
      uint64_t samples = 1;  // a loop start at or past the end: one sample at a time
      if (at < limit) {
        samples = lane.step == 0 ? stretch : (limit - at - 1) / lane.step + 1;
      }
      stretch = std::min(stretch, samples);
    }
    Lane& a = lanes[0];
    Lane& b = lanes[1];
    Lane& c = lanes[2];
    Lane& d = lanes[3];
    uint32_t at0 = a.at, at1 = b.at, at2 = c.at, at3 = d.at;
    const uint32_t s0 = a.ended ? 0 : a.step, s1 = b.ended ? 0 : b.step;
    const uint32_t s2 = c.ended ? 0 : c.step, s3 = d.ended ? 0 : d.step;
    uint8_t* o = out + done;
    for (uint64_t i = 0; i < stretch; ++i) {
      const int sum = a.row[a.base[at0 >> 16]] + b.row[b.base[at1 >> 16]] +
                      c.row[c.base[at2 >> 16]] + d.row[d.base[at3 >> 16]];
      o[i] = static_cast<uint8_t>(kSilence + sum);
      at0 += s0;
      at1 += s1;
      at2 += s2;
      at3 += s3;
    }
    a.at = at0;
    b.at = at1;
    c.at = at2;
    d.at = at3;
    done += stretch;
  }
  for (size_t k = 0; k < kVoiceCount; ++k) {
    voices_[k].position = static_cast<uint16_t>(lanes[k].at >> 16);
    voices_[k].fraction = static_cast<uint16_t>(lanes[k].at);
  }
}

}  // namespace music::driver
