#include "platform/vga/render.h"

#include <array>

namespace platform {
namespace {

// A plane byte's bits spread one to a byte, the leftmost pixel (bit 7) in the lowest byte:
// four planes' spreads, shifted by their plane number and or-ed, hold eight pixel values.
constexpr std::array<uint64_t, 256> kSpread = [] {
  std::array<uint64_t, 256> table{};
  for (uint32_t v = 0; v < 256; ++v) {
    for (uint32_t pixel = 0; pixel < 8; ++pixel) {
      if ((v >> (7 - pixel)) & 1u) {
        table[v] |= uint64_t{1} << (8 * pixel);
      }
    }
  }
  return table;
}();

}  // namespace

Frame VgaRenderer::render(const Vga& vga) {
  const VideoModeInfo& info = vga.mode_info();
  if (!info.graphics) {
    return {};
  }
  pixels_.resize(static_cast<size_t>(info.width) * static_cast<size_t>(info.height));
  const Dac::Palette& dac = vga.dac().entries();
  uint32_t rgb[256];
  for (size_t i = 0; i < 256; ++i) {
    rgb[i] = (static_cast<uint32_t>(expand_component(dac[i * 3])) << 16) |
             (static_cast<uint32_t>(expand_component(dac[i * 3 + 1])) << 8) |
             expand_component(dac[i * 3 + 2]);
  }
  const VgaMemory& mem = vga.memory();
  uint32_t* out = pixels_.data();
  if (info.chunky) {
    const auto& bytes = mem.chunky_bytes();
    for (size_t i = 0; i < pixels_.size(); ++i) {
      out[i] = rgb[bytes[i]];
    }
  } else {
    uint32_t colour[16];
    for (size_t v = 0; v < 16; ++v) {
      colour[v] = rgb[vga.palette_registers()[v] & 0x3F];
    }
    const auto& p0 = mem.plane_bytes(0);
    const auto& p1 = mem.plane_bytes(1);
    const auto& p2 = mem.plane_bytes(2);
    const auto& p3 = mem.plane_bytes(3);
    size_t offset = 0;
    for (int y = 0; y < info.height; ++y) {
      for (int xb = 0; xb < info.row_bytes; ++xb, ++offset) {
        const uint64_t values = kSpread[p0[offset]] | (kSpread[p1[offset]] << 1) |
                                (kSpread[p2[offset]] << 2) | (kSpread[p3[offset]] << 3);
        for (int pixel = 0; pixel < 8; ++pixel) {
          *out++ = colour[(values >> (8 * pixel)) & 0x0F];
        }
      }
    }
  }
  return {info.width, info.height, pixels_.data()};
}

}  // namespace platform
