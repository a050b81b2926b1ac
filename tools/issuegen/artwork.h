#pragma once
// The artwork, drawn in code: the panel with its seven buttons ("MENU.PIC", four
// planes) and the inline pictures of the articles ("VX.PIC", one plane). Both letter with
// the fonts of "VX.CHR".

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/kit/pieces.h"

namespace issuegen {

// The glyphs of a font file: 256 text glyphs (16 bytes) and 256 title glyphs (64 bytes).
struct FontGlyphs {
  std::vector<std::vector<uint8_t>> text;
  std::vector<std::vector<uint8_t>> title;
};
FontGlyphs split_font_file(const std::vector<uint8_t>& font_file);

using kit::Canvas;
using kit::kButtonBytes;
using kit::kButtonColumns;
using kit::kButtonRows;
using kit::kButtonTop;
using kit::kPanelRows;

// The panel as a picture (640 x 64) and each button's up and down looks.
Canvas draw_panel(const FontGlyphs& font);
Canvas draw_button(int button, bool down);
// All of them laid out as the one panel drawing `vxtool panel` takes.
Canvas draw_panel_drawing(const FontGlyphs& font);

// "MENU.PIC": piece 0 the panel, pieces 1-7 the up looks, 8-14 the down looks.
std::vector<uint8_t> build_menu_pic(const FontGlyphs& font);

// The inline pictures, one plane each, and "VX.PIC" made of them.
std::vector<Canvas> draw_inline_pictures(const FontGlyphs& font);
std::vector<uint8_t> build_inline_pic(const FontGlyphs& font);

}  // namespace issuegen
