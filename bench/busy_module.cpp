#include "busy_module.h"

#include "compose.h"

#include <array>
#include <cmath>
#include <cstring>

namespace bench_music {
namespace {

constexpr size_t kPatternsOffset = 0x490;
constexpr size_t kPatternBytes = 0x400;
constexpr int kPatterns = 4;
constexpr uint8_t kNoVolume = 65;
// Effects in the order a row's effect takes them: none, arpeggio, slide, down, up.
constexpr std::array<uint8_t, 5> kEffects = {0, 10, 4, 5, 6};
constexpr std::array<uint8_t, 5> kParameters = {0, 0x47, 0x0F, 0x03, 0x03};

void put16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Instrument i: a looping wave of `length` bytes, shape chosen by i.
std::vector<int8_t> wave(int i, int length) {
  std::vector<int8_t> bytes(static_cast<size_t>(length));
  uint32_t noise = 0x9E3779B9u * static_cast<uint32_t>(i + 1);
  for (int n = 0; n < length; ++n) {
    const double x = 2 * 3.14159265358979 * (n % 64) / 64.0;
    double v = 0;
    switch (i % 4) {
      case 0:  // sine
        v = std::sin(x);
        break;
      case 1:  // saw
        v = (n % 64) / 32.0 - 1.0;
        break;
      case 2:  // pulse
        v = (n % 64) < 24 ? 0.8 : -0.8;
        break;
      default:
        noise = noise * 1664525u + 1013904223u;
        v = static_cast<double>(noise >> 24) / 128.0 - 1.0;  // noise loop
    }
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
  std::vector<uint8_t> out =
      demo_music::module_skeleton("Vellaxo bench busy", 0x30, kPatterns, order);
  uint32_t seed = 12345;
  for (size_t p = 0; p < kPatterns; ++p) {
    for (size_t r = 0; r < 64; ++r) {
      for (size_t c = 0; c < 4; ++c) {
        seed = seed * 1103515245u + 12345u;
        const size_t at = kPatternsOffset + kPatternBytes * p + 16 * r + 4 * c;
        const uint8_t octave = static_cast<uint8_t>(1 + (seed >> 16) % 4);
        const uint8_t semitone = static_cast<uint8_t>((seed >> 20) % 12);
        const uint8_t instrument = static_cast<uint8_t>(1 + (c + p) % 6);
        const uint8_t volume = r % 8 == 0 ? static_cast<uint8_t>(40 + (seed >> 8) % 25) : kNoVolume;
        size_t e = (r + c) % kEffects.size();
        uint8_t effect = kEffects[e];
        uint8_t parameter = kParameters[e];
        if (p == 0 && r == 0 && c == 0) {
          effect = 1;  // A: short ticks for the whole song
          parameter = 0x20;
        }
        out[at] = static_cast<uint8_t>(octave * 16 + semitone);
        out[at + 1] = static_cast<uint8_t>((instrument << 3) | (volume & 7));
        out[at + 2] = static_cast<uint8_t>(((volume >> 3) << 4) | effect);
        out[at + 3] = parameter;
      }
    }
  }
  uint16_t paragraph = static_cast<uint16_t>(out.size() / 16);
  for (int i = 0; i < 6; ++i) {
    const std::vector<int8_t> bytes = wave(i, 1024 + 512 * i);
    const size_t record = 0x30 + 32 * static_cast<size_t>(i);
    const char* const names[] = {"sine", "saw", "pulse", "noise", "sine 2", "saw 2"};
    std::memcpy(out.data() + record, names[i], std::strlen(names[i]));
    put16(out, record + 0x0E, paragraph);
    put16(out, record + 0x10, static_cast<uint16_t>(bytes.size()));
    put16(out, record + 0x12, 64);
    put16(out, record + 0x14, static_cast<uint16_t>(bytes.size()));
    out[record + 0x16] = 56;
    put16(out, record + 0x18, 8448);
    for (int8_t b : bytes) {
      out.push_back(static_cast<uint8_t>(b));
    }
    out.resize((out.size() + 15) & ~size_t{15}, 0);
    paragraph = static_cast<uint16_t>(out.size() / 16);
  }
  return out;
}

}  // namespace bench_music
