// The piece files "VX.PIC" and "MENU.PIC": an offset table of 16-bit words, then pieces of
// rows, bytes per row and pixel data plane after plane. All reads go through the loaded
// block in the real-mode image with 16-bit offsets, so a damaged file can show garbage but
// never reads outside memory.

#include "platform/machine.h"
#include "screen/screen.h"

namespace screen {
namespace {

struct PieceHeader {
  uint16_t rows;
  uint16_t row_bytes;
  uint16_t data;  // offset of the pixel data in the block
};

PieceHeader read_piece(const platform::RealMemory& memory, uint16_t block, uint8_t piece) {
  const uint16_t start = memory.read16(block, static_cast<uint16_t>(piece * 2));
  return {memory.read16(block, start), memory.read16(block, static_cast<uint16_t>(start + 2)),
          static_cast<uint16_t>(start + 4)};
}

}  // namespace

Screen::PieceSize Screen::inline_picture_size(uint8_t piece) const {
  const PieceHeader h = read_piece(machine_.memory(), blocks_.inline_pictures, piece);
  return {h.rows, h.row_bytes};
}

void Screen::draw_inline_picture(uint8_t piece, uint16_t offset) {
  const platform::RealMemory& memory = machine_.memory();
  const PieceHeader h = read_piece(memory, blocks_.inline_pictures, piece);
  // Clipped at the layer's bottom and right edges; the source still advances a full row.
  const LayerFit fit = fit_in_layer(offset, h.rows, h.row_bytes);
  machine_.hide_pointer();
  uint16_t source = h.data;
  for (uint32_t r = 0; r < fit.rows; ++r) {
    const uint32_t row_start = offset + r * TextLayer::kRowBytes;
    for (uint32_t j = 0; j < fit.row_bytes; ++j) {
      layer_.bytes[row_start + j] =
          memory.read8(blocks_.inline_pictures, static_cast<uint16_t>(source + j));
    }
    source = static_cast<uint16_t>(source + h.row_bytes);
  }
  machine_.show_pointer();
}

void Screen::draw_panel_piece(uint8_t piece, uint16_t offset) {
  const platform::RealMemory& memory = machine_.memory();
  const PieceHeader h = read_piece(memory, blocks_.panel, piece);
  // A damaged piece may claim up to 65,535 x 65,535 bytes a plane: only the rows that start
  // inside display memory and the 80 bytes a row can hold are drawn, so a bad file cannot
  // keep the reader drawing for hours. The source still steps over the whole plane.
  const uint32_t rows_inside =
      (0x10000u - offset + TextLayer::kRowBytes - 1) / TextLayer::kRowBytes;
  const uint32_t rows = h.rows < rows_inside ? h.rows : rows_inside;
  const uint16_t bytes = h.row_bytes < TextLayer::kRowBytes ? h.row_bytes : TextLayer::kRowBytes;
  // The 16-bit product, as the plane step wraps; formed unsigned (two 16-bit values promote
  // to int, whose overflow is undefined).
  const uint16_t plane_bytes = static_cast<uint16_t>(uint32_t{h.rows} * h.row_bytes);
  machine_.hide_pointer();
  for (int k = 0; k < 4; ++k) {
    // Sequencer map mask: plane k alone takes the writes; plane 3 stays enabled afterwards.
    machine_.out(0x3C4, 2);
    machine_.out(0x3C5, static_cast<uint8_t>(1 << k));
    const uint16_t plane = static_cast<uint16_t>(h.data + k * plane_bytes);
    for (uint32_t r = 0; r < rows; ++r) {
      const uint16_t row = static_cast<uint16_t>(offset + r * TextLayer::kRowBytes);
      const uint16_t source = static_cast<uint16_t>(plane + r * h.row_bytes);
      for (uint16_t j = 0; j < bytes; ++j) {
        machine_.write_display(static_cast<uint16_t>(row + j),
                               memory.read8(blocks_.panel, static_cast<uint16_t>(source + j)));
      }
    }
  }
  machine_.show_pointer();
}

}  // namespace screen
