#pragma once
// Fonts in the Glyph Bitmap Distribution Format (BDF 2.1), the text format font editors
// read and write: parsed into a cell font (each glyph placed in the font's cell by its
// bounding box and the ascent), and written from one.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/kit/psf.h"

namespace kit {

// A cell font from BDF text. The cell is FONTBOUNDINGBOX's width by FONT_ASCENT +
// FONT_DESCENT (the bounding box's height when those are missing). Nothing, with `error`
// set ("line N: ..."), when malformed or when a glyph's set pixels leave the cell.
std::optional<BitmapFont> parse_bdf(const std::vector<uint8_t>& data, std::string* error);

// BDF text of a cell font: glyph k with code point code_points[k] (one per glyph, all
// different). `name` goes into the FONT line.
std::string write_bdf(const BitmapFont& font, const std::vector<char32_t>& code_points,
                      const std::string& name);

}  // namespace kit
