#pragma once
// The one-bit off-screen image of the text area: 80 bytes a row, 352 rows, bit 7 the
// leftmost pixel, set bits text. Layer byte i shows at video offset 0F00h + i. Its first
// 2,560 bytes (32 rows) also compose the title band.

#include <array>
#include <cstdint>

namespace screen {

struct TextLayer {
  static constexpr uint16_t kSize = 28160;
  static constexpr uint16_t kRowBytes = 80;
  static constexpr uint16_t kVideoOffset = 0x0F00;
  std::array<uint8_t, kSize> bytes{};
};

}  // namespace screen
