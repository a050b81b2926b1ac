// Used only while the screen library has no sources: the constructors and the button looks,
// drawn as the panel drawing does (four planes, one at a time, rows 80 bytes apart).

#include "platform/machine.h"
#include "screen/palette.h"
#include "screen/screen.h"

namespace screen {

// Only stores its references; the colour table starts zeroed.
Palette::Palette(platform::Machine& machine) : machine_(machine), current_{} {}

Screen::Screen(platform::Machine& machine, Palette& palette)
    : machine_(machine), palette_(palette) {}

// Both segments must be set before any draw, since draw_panel_piece reads every piece from panel_.
void Screen::set_piece_blocks(uint16_t inline_pictures, uint16_t panel) {
  inline_pictures_ = inline_pictures;
  panel_ = panel;
}

void Screen::draw_panel_piece(uint8_t piece, uint16_t offset) {
  platform::RealMemory& memory = machine_.memory();
  // The word at piece*2 is the offset of the piece's record: rows, then bytes per row, then the
  // pixel bytes.
  const uint16_t start = memory.read16(panel_, static_cast<uint16_t>(piece * 2));
  const uint16_t rows = memory.read16(panel_, start);
  const uint16_t bytes_per_row = memory.read16(panel_, static_cast<uint16_t>(start + 2));
  // Pixel data follows the two header words and is stored plane after plane, rows*bytes_per_row
  // bytes for each.
  uint16_t src = static_cast<uint16_t>(start + 4);
  machine_.hide_pointer();
  for (int plane = 0; plane < 4; ++plane) {
    machine_.out(0x3C4, 2);
    // Sequencer register 2 is the map mask, so 1 << plane enables writes to just that plane.
    machine_.out(0x3C5, static_cast<uint8_t>(1 << plane));
    for (uint16_t r = 0; r < rows; ++r) {
      for (uint16_t i = 0; i < bytes_per_row; ++i) {
        // Display rows are 80 bytes apart, so row r of the piece lands at offset + r*80.
        machine_.write_display(static_cast<uint16_t>(offset + r * 80 + i),
                               memory.read8(panel_, src++));
      }
    }
  }
  machine_.show_pointer();
}

void Screen::draw_button_down(uint8_t zone) {
  // Button zones start at 0x80. For zone 0x82, b is 2: pressed piece 10, raised piece 3.
  const uint8_t b = static_cast<uint8_t>(zone - 0x80);
  draw_panel_piece(static_cast<uint8_t>(b + 8), static_cast<uint16_t>(0x8840 + kButtonColumns[b]));
}

void Screen::draw_button_up(uint8_t zone) {
  const uint8_t b = static_cast<uint8_t>(zone - 0x80);
  draw_panel_piece(static_cast<uint8_t>(b + 1), static_cast<uint16_t>(0x8840 + kButtonColumns[b]));
}

}  // namespace screen
