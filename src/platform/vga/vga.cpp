#include "platform/vga/vga.h"

#include "platform/io_ports.h"

namespace platform {
namespace {

constexpr VideoModeInfo kModes[] = {
    {0x03, 640, 400, false, false, 160, 70}, {0x0D, 320, 200, true, false, 40, 70},
    {0x10, 640, 350, true, false, 80, 70},   {0x12, 640, 480, true, false, 80, 60},
    {0x13, 320, 200, true, true, 320, 70},
};

// The 64 colours of the EGA palette as the BIOS loads them into DAC entries 0..63:
// bits 2,1,0 add 42 to R, G, B; bits 5,4,3 add 21.
constexpr Dac::Palette ega_palette() {
  Dac::Palette p{};
  for (int i = 0; i < 64; ++i) {
    const uint8_t r = static_cast<uint8_t>(((i >> 2) & 1) * 42 + ((i >> 5) & 1) * 21);
    const uint8_t g = static_cast<uint8_t>(((i >> 1) & 1) * 42 + ((i >> 4) & 1) * 21);
    const uint8_t b = static_cast<uint8_t>((i & 1) * 42 + ((i >> 3) & 1) * 21);
    p[static_cast<size_t>(i) * 3] = r;
    p[static_cast<size_t>(i) * 3 + 1] = g;
    p[static_cast<size_t>(i) * 3 + 2] = b;
  }
  return p;
}

// Mode 13h: the sixteen text colours, then a grey ramp; the rest stays black.
constexpr Dac::Palette vga256_palette() {
  Dac::Palette p{};
  constexpr std::array<int, 16> kText = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  const Dac::Palette ega = ega_palette();
  for (size_t i = 0; i < 16; ++i) {
    for (size_t c = 0; c < 3; ++c) {
      p[i * 3 + c] = ega[static_cast<size_t>(kText[i]) * 3 + c];
    }
  }
  constexpr std::array<uint8_t, 16> kGrey = {0,  5,  8,  11, 14, 17, 20, 24,
                                             28, 32, 36, 40, 45, 50, 56, 63};
  for (size_t i = 0; i < 16; ++i) {
    for (size_t c = 0; c < 3; ++c) {
      p[(16 + i) * 3 + c] = kGrey[i];
    }
  }
  return p;
}

// Made once, at compile time: a mode set loads one of them.
constexpr Dac::Palette kEgaPalette = ega_palette();
constexpr Dac::Palette kVga256Palette = vga256_palette();

constexpr std::array<uint8_t, 17> kTextAttributes = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05,
                                                     0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B,
                                                     0x3C, 0x3D, 0x3E, 0x3F, 0x00};
constexpr std::array<uint8_t, 17> kEga200Attributes = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05,
                                                       0x06, 0x07, 0x10, 0x11, 0x12, 0x13,
                                                       0x14, 0x15, 0x16, 0x17, 0x00};
constexpr std::array<uint8_t, 17> kIdentityAttributes = {0, 1,  2,  3,  4,  5,  6,  7, 8,
                                                         9, 10, 11, 12, 13, 14, 15, 0};

}  // namespace

const VideoModeInfo* find_video_mode(uint8_t mode) {
  for (const VideoModeInfo& m : kModes) {
    if (m.mode == mode) {
      return &m;
    }
  }
  return nullptr;
}

Vga::Vga() : info_(find_video_mode(0x03)) {
  dac_.load(kEgaPalette);
  attributes_ = kTextAttributes;
}

bool Vga::set_mode(uint8_t mode) {
  const VideoModeInfo* info = find_video_mode(mode);
  if (!info) {
    return false;
  }
  ++generation_;
  info_ = info;
  mode_ = mode;
  memory_.clear();
  memory_.set_chunky(info->chunky);
  memory_.set_map_mask(0x0F);
  if (mode == 0x13) {
    dac_.load(kVga256Palette);
    attributes_ = kIdentityAttributes;
  } else {
    dac_.load(kEgaPalette);
    attributes_ = mode == 0x0D ? kEga200Attributes : kTextAttributes;
  }
  return true;
}

void Vga::set_all_palette_registers(const std::array<uint8_t, 17>& registers) {
  ++generation_;
  attributes_ = registers;
}

void Vga::register_ports(IoPorts& ports) {
  ports.on_write(0x3C8, [this](uint8_t v) { dac_.write_index(v); });
  ports.on_write(0x3C9, [this](uint8_t v) { dac_.write_data(v); });
}

}  // namespace platform
