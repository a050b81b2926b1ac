/*
 * Builds the busy benchmark module in the driver's format: a header whose order plays the four
 * patterns once in sequence, pattern entries drawn from a fixed-seed linear congruential
 * generator, and six looping instruments whose bytes are appended after the patterns. The fixed
 * seeds make every call return the same bytes. Each instrument's position is read from the
 * output's size just before its samples are appended, so put_instrument must come before
 * append_sample for the same instrument.
 */
#include "bench/busy_module.h"

#include <array>
#include <cmath>

#include "music/driver/module_writer.h"

namespace bench_music {
namespace {

namespace drv = music::driver;

constexpr int kPatterns = 4;
// Effects in the order a row's effect takes them: none, arpeggio, slide, down, up.
constexpr std::array<uint8_t, 5> kEffects = {0, 10, 4, 5, 6};
// Paired by index with kEffects: index 1 gives arpeggio 0x47, index 2 slide 0x0F, and so on.
constexpr std::array<uint8_t, 5> kParameters = {0, 0x47, 0x0F, 0x03, 0x03};

// Instrument i: a looping wave of `length` bytes, shape chosen by i.
std::vector<int8_t> wave(int i, int length) {
  std::vector<int8_t> bytes(static_cast<size_t>(length));
  // Seeded by instrument so each noise loop differs; only instrument 3 reaches the noise branch,
  // the only place this state advances.
  uint32_t noise = 0x9E3779B9u * static_cast<uint32_t>(i + 1);
  for (int n = 0; n < length; ++n) {
    // The phase repeats every 64 bytes, and every length (1024 + 512 i) is a multiple of 64, so
    // the loop from 64 to the end holds whole cycles: instrument 2 loops 64..2048, which is 31
    // cycles.
    const double x = 2 * 3.14159265358979 * (n % 64) / 64.0;
    double v = 0;
    switch (i % 4) {
      case 0:  // sine
        v = std::sin(x);
        break;
      case 1:  // saw
        // Rises from -1.0 at n % 64 = 0 to 0.96875 at 63.
        v = (n % 64) / 32.0 - 1.0;
        break;
      case 2:  // pulse
        // High for 24 of each 64 bytes.
        v = (n % 64) < 24 ? 0.8 : -0.8;
        break;
      default:
        noise = noise * 1664525u + 1013904223u;
        // The top 8 bits (0..255) map to -1.0 .. 0.992.
        v = static_cast<double>(noise >> 24) / 128.0 - 1.0;  // noise loop
    }
    // Scaling by 120 keeps every byte within -120..120.
    bytes[static_cast<size_t>(n)] = static_cast<int8_t>(std::lround(v * 120));
  }
  return bytes;
}

}  // namespace

std::vector<uint8_t> busy_module() {
  std::vector<uint8_t> order(kPatterns);
  for (size_t i = 0; i < kPatterns; ++i) {
    order[i] = static_cast<uint8_t>(i);
  }
  std::vector<uint8_t> out = drv::module_header("Vellaxo bench busy", 0x30, kPatterns, order);
  // Zero-fills the whole pattern area so put_entry writes into place and the samples land after
  // it.
  out.resize(drv::kPatternsOffset + drv::kPatternBytes * kPatterns, 0);
  uint32_t seed = 12345;
  for (size_t p = 0; p < kPatterns; ++p) {
    for (size_t r = 0; r < 64; ++r) {
      for (size_t c = 0; c < 4; ++c) {
        seed = seed * 1103515245u + 12345u;
        // Octave 1..4 and semitone 0..11 come from different bits of the same step.
        const uint8_t octave = static_cast<uint8_t>(1 + (seed >> 16) % 4);
        const uint8_t semitone = static_cast<uint8_t>((seed >> 20) % 12);
        // Cycles through instruments 1..6, shifted by one each pattern: pattern 0, channel 3 takes
        // 4.
        const uint8_t instrument = static_cast<uint8_t>(1 + (c + p) % 6);
        const uint8_t volume =
            r % 8 == 0 ? static_cast<uint8_t>(40 + (seed >> 8) % 25) : drv::kNoVolume;
        // (r + c) % 5 gives the four channels of a row four different effects, shifting by one
        // each row.
        size_t e = (r + c) % kEffects.size();
        uint8_t effect = kEffects[e];
        uint8_t parameter = kParameters[e];
        if (p == 0 && r == 0 && c == 0) {
          effect = 1;  // A: short ticks for the whole song
          parameter = 0x20;
        }
        drv::put_entry(out, static_cast<uint32_t>(p), static_cast<uint32_t>(r),
                       static_cast<uint32_t>(c),
                       {drv::note_byte(octave, semitone), instrument, volume, effect, parameter});
      }
    }
  }
  for (int i = 0; i < 6; ++i) {
    const std::vector<int8_t> wave_bytes = wave(i, 1024 + 512 * i);
    const std::vector<uint8_t> bytes(wave_bytes.begin(), wave_bytes.end());
    const char* const names[] = {"sine", "saw", "pulse", "noise", "sine 2", "saw 2"};
    // The position is the output's size before this append, in units of kSampleAlignment.
    drv::put_instrument(out, static_cast<size_t>(i),
                        {.name = names[i],
                         .length = static_cast<uint16_t>(bytes.size()),
                         .loop_start = 64,
                         .loop_end = static_cast<uint16_t>(bytes.size()),
                         .volume = 56,
                         .position = static_cast<uint16_t>(out.size() / drv::kSampleAlignment)});
    drv::append_sample(out, bytes);
  }
  return out;
}

}  // namespace bench_music
