#pragma once
// Cell fonts from outline faces (TrueType, OpenType) through FreeType: each wanted
// character rendered in one bit a pixel, hinted for the pixel grid, at the largest size at
// which the face's ascent and descent fit the cell's height and the ink of every glyph that
// must fit (the letters and signs of the text) fits its width; placed on a common
// baseline, centred across the cell; what spills out of the cell of another glyph (a wide
// box-drawing piece of a proportional face) is cut off.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/kit/psf.h"

namespace kit {

// Whether `data` starts as a TrueType or OpenType face (or a collection of them).
bool is_outline_face(const std::vector<uint8_t>& data);

// A face rendered into cells: the font, the size FreeType rendered it at and whether the
// face is monospaced (a proportional face is sized by its widest letters, so it comes out
// smaller in the same cell).
struct RenderedFace {
  BitmapFont font;
  int pixel_size = 0;
  bool monospaced = false;
};

// A `width` x `height` cell font of the `wanted` characters the face has (the others are
// left out), sized so that those of `fitting` fit; nothing, with `error` set, when FreeType
// cannot read the face or no size fits.
std::optional<RenderedFace> render_outline(const std::vector<uint8_t>& data, int width, int height,
                                           const std::vector<char32_t>& wanted,
                                           const std::vector<char32_t>& fitting,
                                           std::string* error);

}  // namespace kit
