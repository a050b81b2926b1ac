#include "platform/vga/render.h"

namespace platform {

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
        const uint8_t b0 = p0[offset], b1 = p1[offset], b2 = p2[offset], b3 = p3[offset];
        for (int bit = 7; bit >= 0; --bit) {
          const int v = ((b0 >> bit) & 1) | (((b1 >> bit) & 1) << 1) | (((b2 >> bit) & 1) << 2) |
                        (((b3 >> bit) & 1) << 3);
          *out++ = colour[v];
        }
      }
    }
  }
  return {info.width, info.height, pixels_.data()};
}

}  // namespace platform
