#include "hosts/text/text_renderer.h"

namespace hosts {
namespace {

// The cursor's lines in a 16-line cell, as the BIOS sets them for mode 03h.
constexpr int kCursorFirstLine = 13;
constexpr int kCursorLastLine = 14;
// The host's line under the screen: yellow on blue.
constexpr uint8_t kLineAttribute = 0x1E;

}  // namespace

void TextRenderer::draw_cell(const TextScreen::Cell& cell, int y, int column) {
  const uint32_t fg = kTextColours[cell.attribute & 0x0F];
  const uint32_t bg = kTextColours[(cell.attribute >> 4) & 0x0F];
  const size_t glyph = static_cast<size_t>(cell.character) * kTextCellHeight;
  for (int line = 0; line < kTextCellHeight; ++line) {
    const uint8_t bits = font_[glyph + static_cast<size_t>(line)];
    uint32_t* out = pixels_.data() + static_cast<size_t>(y + line) * kTextFrameWidth +
                    static_cast<size_t>(column * kTextCellWidth);
    for (int x = 0; x < kTextCellWidth; ++x) {
      out[x] = (bits & (0x80 >> x)) != 0 ? fg : bg;
    }
  }
}

platform::Frame TextRenderer::render(const TextScreen& screen, bool cursor_shown,
                                     std::string_view line) {
  const int height = line.empty() ? kTextFrameHeight : kTextFrameWithLineHeight;
  pixels_.resize(static_cast<size_t>(kTextFrameWidth) * static_cast<size_t>(height));
  for (int row = 0; row < TextScreen::kRows; ++row) {
    for (int column = 0; column < TextScreen::kColumns; ++column) {
      draw_cell(screen.cell(row, column), row * kTextCellHeight, column);
    }
  }
  if (!line.empty()) {
    for (int column = 0; column < TextScreen::kColumns; ++column) {
      const size_t at = static_cast<size_t>(column);
      const uint8_t character = at < line.size() ? static_cast<uint8_t>(line[at]) : ' ';
      draw_cell({character, kLineAttribute}, kTextFrameHeight, column);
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
  return {kTextFrameWidth, height, pixels_.data()};
}

}  // namespace hosts
