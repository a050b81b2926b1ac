#include "platform/vga/render.h"

#include <algorithm>
#include <cstring>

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

void VgaRenderer::render_bytes(const Vga& vga, int y, int from, int to) {
  const VideoModeInfo& info = *info_;
  const VgaMemory& mem = vga.memory();
  const size_t row = static_cast<size_t>(y) * static_cast<size_t>(info.row_bytes);
  if (info.chunky) {
    const uint8_t* bytes = mem.chunky_bytes().data() + row;
    uint32_t* out = pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(info.width);
    for (int x = from; x < to; ++x) {
      out[x] = colours_[bytes[x]];
    }
    return;
  }
  const uint8_t* p0 = mem.plane_bytes(0).data() + row;
  const uint8_t* p1 = mem.plane_bytes(1).data() + row;
  const uint8_t* p2 = mem.plane_bytes(2).data() + row;
  const uint8_t* p3 = mem.plane_bytes(3).data() + row;
  uint32_t* out = pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(info.width) +
                  static_cast<size_t>(from) * 8;
  for (int xb = from; xb < to; ++xb) {
    const uint64_t values =
        kSpread[p0[xb]] | (kSpread[p1[xb]] << 1) | (kSpread[p2[xb]] << 2) | (kSpread[p3[xb]] << 3);
    for (int pixel = 0; pixel < 8; ++pixel) {
      *out++ = colours_[(values >> (8 * pixel)) & 0x0F];
    }
  }
}

Frame VgaRenderer::render(const Vga& vga) {
  const VideoModeInfo& info = vga.mode_info();
  if (!info.graphics) {
    info_ = nullptr;
    return {};
  }
  const Dac::Palette& dac = vga.dac().entries();
  uint32_t rgb[256];
  for (size_t i = 0; i < 256; ++i) {
    rgb[i] = (static_cast<uint32_t>(expand_component(dac[i * 3])) << 16) |
             (static_cast<uint32_t>(expand_component(dac[i * 3 + 1])) << 8) |
             expand_component(dac[i * 3 + 2]);
  }
  std::array<uint32_t, 256> colours{};
  if (info.chunky) {
    std::copy(rgb, rgb + 256, colours.begin());
  } else {
    for (size_t v = 0; v < 16; ++v) {
      colours[v] = rgb[vga.palette_registers()[v] & 0x3F];
    }
  }
  const size_t planes = info.chunky ? 1 : 4;
  const size_t bytes = static_cast<size_t>(info.row_bytes) * static_cast<size_t>(info.height);
  const auto memory_of = [&vga, &info](size_t k) {
    return info.chunky ? vga.memory().chunky_bytes().data()
                       : vga.memory().plane_bytes(static_cast<int>(k)).data();
  };
  ++serial_;
  if (info_ != &info || colours != colours_) {
    // Another mode or other colours: every pixel again.
    info_ = &info;
    colours_ = colours;
    pixels_.resize(static_cast<size_t>(info.width) * static_cast<size_t>(info.height));
    for (size_t k = 0; k < 4; ++k) {
      shown_[k].assign(memory_of(k), memory_of(k) + (k < planes ? bytes : 0));
    }
    for (int y = 0; y < info.height; ++y) {
      render_bytes(vga, y, 0, info.row_bytes);
    }
    return {info.width, info.height, pixels_.data(), serial_, {0, 0, info.width, info.height}};
  }
  // The same colours: only the bytes of display memory that changed, row by row.
  const int pixels_per_byte = info.chunky ? 1 : 8;
  int x0 = info.row_bytes;
  int x1 = 0;
  int y0 = info.height;
  int y1 = 0;
  const size_t row_bytes = static_cast<size_t>(info.row_bytes);
  for (int y = 0; y < info.height; ++y) {
    const size_t row = static_cast<size_t>(y) * row_bytes;
    int from = info.row_bytes;
    int to = 0;
    for (size_t k = 0; k < planes; ++k) {
      const uint8_t* now = memory_of(k) + row;
      const uint8_t* was = shown_[k].data() + row;
      if (std::memcmp(now, was, row_bytes) == 0) {
        continue;
      }
      int l = 0;
      while (now[l] == was[l]) {
        ++l;
      }
      int r = info.row_bytes - 1;
      while (now[r] == was[r]) {
        --r;
      }
      from = std::min(from, l);
      to = std::max(to, r + 1);
    }
    if (to <= from) {
      continue;
    }
    for (size_t k = 0; k < planes; ++k) {
      std::memcpy(shown_[k].data() + row + static_cast<size_t>(from), memory_of(k) + row + from,
                  static_cast<size_t>(to - from));
    }
    render_bytes(vga, y, from, to);
    x0 = std::min(x0, from);
    x1 = std::max(x1, to);
    y0 = std::min(y0, y);
    y1 = y + 1;
  }
  FrameRect changed{};
  if (x1 > x0) {
    changed = {x0 * pixels_per_byte, y0, (x1 - x0) * pixels_per_byte, y1 - y0};
  }
  return {info.width, info.height, pixels_.data(), serial_, changed};
}

}  // namespace platform
