#include "hosts/text/text_renderer.h"

namespace platform {
namespace {

// The cursor's lines in a 16-line cell, as the BIOS sets them for mode 03h.
constexpr int kCursorFirstLine = 13;
constexpr int kCursorLastLine = 14;

}  // namespace

Frame TextRenderer::render(const TextScreen& screen, bool cursor_shown) {
  pixels_.resize(static_cast<size_t>(kTextFrameWidth) * kTextFrameHeight);
  for (int row = 0; row < TextScreen::kRows; ++row) {
    for (int column = 0; column < TextScreen::kColumns; ++column) {
      const TextScreen::Cell& cell = screen.cell(row, column);
      const uint32_t fg = kTextColours[cell.attribute & 0x0F];
      const uint32_t bg = kTextColours[(cell.attribute >> 4) & 0x0F];
      const size_t glyph = static_cast<size_t>(cell.character) * kTextCellHeight;
      for (int line = 0; line < kTextCellHeight; ++line) {
        const uint8_t bits = font_[glyph + static_cast<size_t>(line)];
        uint32_t* out = pixels_.data() +
                        static_cast<size_t>(row * kTextCellHeight + line) * kTextFrameWidth +
                        static_cast<size_t>(column * kTextCellWidth);
        for (int x = 0; x < kTextCellWidth; ++x) {
          out[x] = (bits & (0x80 >> x)) != 0 ? fg : bg;
        }
      }
    }
  }
  const TextScreen::Cursor cursor = screen.cursor();
  if (cursor_shown) {
    const uint32_t colour = kTextColours[screen.cell(cursor.row, cursor.column).attribute & 0x0F];
    for (int line = kCursorFirstLine; line <= kCursorLastLine; ++line) {
      uint32_t* out = pixels_.data() +
                      static_cast<size_t>(cursor.row * kTextCellHeight + line) * kTextFrameWidth +
                      static_cast<size_t>(cursor.column * kTextCellWidth);
      for (int x = 0; x < kTextCellWidth; ++x) {
        out[x] = colour;
      }
    }
  }
  return {kTextFrameWidth, kTextFrameHeight, pixels_.data()};
}

}  // namespace platform
