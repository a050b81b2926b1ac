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
  static constexpr uint16_t kRows = kSize / kRowBytes;
  static constexpr uint16_t kVideoOffset = 0x0F00;
  std::array<uint8_t, kSize> bytes{};
};

// How much of a picture `rows` high and `row_bytes` wide drawn into the layer at `offset` lies
// inside it: the layer cuts it at its bottom and right edges. The one rule the drawing of an
// inline picture and the tools that judge or show one follow.
struct LayerFit {
  uint32_t rows = 0;       // drawn rows
  uint32_t row_bytes = 0;  // drawn bytes a row
  bool cut_at_bottom = false;
  bool cut_at_right = false;
};
constexpr LayerFit fit_in_layer(uint32_t offset, uint32_t rows, uint32_t row_bytes) {
  const uint32_t top = offset / TextLayer::kRowBytes;
  const uint32_t left = offset % TextLayer::kRowBytes;
  const uint32_t rows_inside = top < TextLayer::kRows ? TextLayer::kRows - top : 0;
  const uint32_t bytes_inside = TextLayer::kRowBytes - left;
  return {rows < rows_inside ? rows : rows_inside,
          row_bytes < bytes_inside ? row_bytes : bytes_inside, rows > rows_inside,
          row_bytes > bytes_inside};
}

}  // namespace screen
