#pragma once
// A small paint box for the artwork: an image of 4-bit pixel values with the few
// shapes the panel, the buttons and the inline pictures are drawn from, and its conversion to
// the planar pieces of a PieceFile ("MENU.PIC", "VX.PIC").

#include <cstdint>
#include <vector>

#include "tools/kit/psf.h"

namespace kit {

class Canvas {
 public:
  Canvas(int width, int height, uint8_t value = 0)
      : width_(width), height_(height), px_(static_cast<size_t>(width * height), value) {}

  int width() const { return width_; }
  int height() const { return height_; }
  uint8_t at(int x, int y) const;
  void set(int x, int y, uint8_t value);  // outside the canvas: nothing

  void fill(int x0, int y0, int x1, int y1, uint8_t value);  // corners included
  void frame(int x0, int y0, int x1, int y1, uint8_t value);
  // A bevelled box: `light` along the top and left, `dark` along the bottom and right,
  // `width` pixels thick, `face` inside.
  void bevel(int x0, int y0, int x1, int y1, int width, uint8_t light, uint8_t dark, uint8_t face);
  void line(int x0, int y0, int x1, int y1, uint8_t value);
  void disc(int cx, int cy, int r, uint8_t value);
  void ring(int cx, int cy, int r, int thickness, uint8_t value);
  void triangle(int x0, int y0, int x1, int y1, int x2, int y2, uint8_t value);
  // Draws `text` (bytes of the character layout) with a font's glyphs, set bits in `value`;
  // `scale` repeats each pixel.
  void text(int x, int y, const std::vector<std::vector<uint8_t>>& glyphs, int glyph_width,
            int glyph_height, const std::vector<uint8_t>& text, uint8_t value, int scale = 1);

 private:
  int width_;
  int height_;
  std::vector<uint8_t> px_;
};

// One piece of a PieceFile: rows, bytes per row, then `planes` planes of pixel data.
std::vector<uint8_t> planar_piece(const Canvas& canvas, int x0, int y0, int width_bytes, int rows,
                                  int planes);
// The PieceFile: the offset table, then the pieces.
std::vector<uint8_t> piece_file(const std::vector<std::vector<uint8_t>>& pieces);

struct PieceSize {
  int rows = 0;
  int bytes_per_row = 0;
};
// Rows and bytes per row of each piece of a PieceFile, read back through its offset table.
std::vector<PieceSize> piece_sizes(const std::vector<uint8_t>& file);

}  // namespace kit
