#include "hosts/text/text_box.h"

#include <algorithm>

namespace hosts {
namespace {

// Attributes as the text screen has them: white and yellow on blue.
constexpr uint8_t kTextAttribute = 0x1F;
constexpr uint8_t kTitleAttribute = 0x1E;
// The character layout's double-line box characters.
constexpr uint8_t kTopLeft = 0xC9;
constexpr uint8_t kTopRight = 0xBB;
constexpr uint8_t kBottomLeft = 0xC8;
constexpr uint8_t kBottomRight = 0xBC;
constexpr uint8_t kHorizontal = 0xCD;
constexpr uint8_t kVertical = 0xBA;

// One cell, its glyph in the attribute's colours, at pixel (x, y); what lies outside the
// frame is not drawn.
void draw_cell(std::vector<uint32_t>& pixels, int width, int height, TextFont font, int x, int y,
               uint8_t glyph, uint8_t attribute) {
  const uint32_t fg = kTextColours[attribute & 0x0F];
  const uint32_t bg = kTextColours[attribute >> 4];
  for (int row = 0; row < kTextCellHeight; ++row) {
    const uint8_t bits = font[static_cast<size_t>(glyph) * kTextCellHeight + row];
    for (int bit = 0; bit < kTextCellWidth; ++bit) {
      const int px = x + bit;
      const int py = y + row;
      if (px >= 0 && py >= 0 && px < width && py < height) {
        pixels[static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)] =
            ((bits >> (7 - bit)) & 1) != 0 ? fg : bg;
      }
    }
  }
}

}  // namespace

void draw_text_box(std::vector<uint32_t>& pixels, int width, int height,
                   const std::vector<std::string>& lines, TextFont font) {
  if (width <= 0 || height <= 0 ||
      pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) {
    return;
  }
  // The box: the longest line with a blank cell and the border on each side, and the lines
  // with the border above and below; as much of it as the frame holds.
  const int max_columns = width / kTextCellWidth;
  const int max_rows = height / kTextCellHeight;
  if (max_columns < 5 || max_rows < 3) {
    return;
  }
  size_t longest = 0;
  for (const std::string& line : lines) {
    longest = std::max(longest, line.size());
  }
  const int columns = std::min(static_cast<int>(longest) + 4, max_columns);
  const int rows = std::min(static_cast<int>(lines.size()) + 2, max_rows);
  const int left = (width - columns * kTextCellWidth) / 2;
  const int top = (height - rows * kTextCellHeight) / 2;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const bool first_row = r == 0;
      const bool last_row = r == rows - 1;
      const bool first_column = c == 0;
      const bool last_column = c == columns - 1;
      uint8_t glyph = ' ';
      uint8_t attribute = kTextAttribute;
      if (first_row || last_row) {
        glyph = first_column  ? (first_row ? kTopLeft : kBottomLeft)
                : last_column ? (first_row ? kTopRight : kBottomRight)
                              : kHorizontal;
      } else if (first_column || last_column) {
        glyph = kVertical;
      } else if (c >= 2) {
        const std::string& line = lines[static_cast<size_t>(r - 1)];
        const size_t at = static_cast<size_t>(c - 2);
        if (at < line.size() && c < columns - 2) {
          glyph = static_cast<uint8_t>(line[at]);
        }
        attribute = r == 1 ? kTitleAttribute : kTextAttribute;
      }
      draw_cell(pixels, width, height, font, left + c * kTextCellWidth, top + r * kTextCellHeight,
                glyph, attribute);
    }
  }
}

}  // namespace hosts
